# The program's icon, drawn once as SVG (packaging/icons/hartmann-fit.svg): PNG sizes are
# rendered from it at build time with rsvg-convert (Debian librsvg2-bin), and for Windows
# they are packed into one .ico with icotool (Debian icoutils).
option(HARTMANN_FIT_ICONS "Render the program's icon (needs rsvg-convert; icotool on Windows)"
  ON)
set(HARTMANN_FIT_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icons/hartmann-fit.svg)
set(HARTMANN_FIT_ICON_SIZES 16 32 48 64 128 256)
set(HARTMANN_FIT_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(HARTMANN_FIT_ICON_ICO "")

if(HARTMANN_FIT_ICONS)
  find_program(HARTMANN_FIT_RSVG_CONVERT rsvg-convert)
  if(NOT HARTMANN_FIT_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin, or configure with "
      "-DHARTMANN_FIT_ICONS=OFF for a program without an icon")
  endif()
  set(icon_pngs "")
  foreach(size IN LISTS HARTMANN_FIT_ICON_SIZES)
    set(png ${HARTMANN_FIT_ICON_DIR}/${size}x${size}/hartmann-fit.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${HARTMANN_FIT_ICON_DIR}/${size}x${size}
      COMMAND ${HARTMANN_FIT_RSVG_CONVERT} --width ${size} --height ${size} --format png
        --output ${png} ${HARTMANN_FIT_ICON_SVG}
      DEPENDS ${HARTMANN_FIT_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon" VERBATIM)
    list(APPEND icon_pngs ${png})
  endforeach()

  if(WIN32)
    find_program(HARTMANN_FIT_ICOTOOL icotool)
    if(NOT HARTMANN_FIT_ICOTOOL)
      message(FATAL_ERROR "icotool not found: install icoutils, or configure with "
        "-DHARTMANN_FIT_ICONS=OFF for a program without an icon")
    endif()
    # The .ico holds every size; 256 is stored as PNG, as Windows expects at that size.
    set(HARTMANN_FIT_ICON_ICO ${HARTMANN_FIT_ICON_DIR}/hartmann-fit.ico)
    set(ico_arguments "")
    foreach(png IN LISTS icon_pngs)
      if(png MATCHES "/256x256/")
        list(APPEND ico_arguments --raw=${png})
      else()
        list(APPEND ico_arguments ${png})
      endif()
    endforeach()
    add_custom_command(OUTPUT ${HARTMANN_FIT_ICON_ICO}
      COMMAND ${HARTMANN_FIT_ICOTOOL} --create --output=${HARTMANN_FIT_ICON_ICO} ${ico_arguments}
      DEPENDS ${icon_pngs}
      COMMENT "Packing the Windows icon" VERBATIM)
  endif()
  add_custom_target(hartmann_fit_icons ALL DEPENDS ${icon_pngs} ${HARTMANN_FIT_ICON_ICO})

  if(NOT WIN32)
    install(FILES ${HARTMANN_FIT_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)
    foreach(size IN LISTS HARTMANN_FIT_ICON_SIZES)
      install(FILES ${HARTMANN_FIT_ICON_DIR}/${size}x${size}/hartmann-fit.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endforeach()
  endif()
endif()
