# What `cmake --install` puts in place beside the program, and the packages CPack makes of
# it: on Linux a Debian package, on Windows an NSIS installer and a ZIP. The version of all
# of them is the project's (project(... VERSION ...) in the top CMakeLists.txt).
set(HARTMANN_FIT_MAINTAINER "hartmann-fit developers <hartmann-fit@users.noreply.github.com>"
  CACHE STRING "Maintainer of the packages: name <address>")
# The project has no home page yet: the packages name none until this is set. (A build folder
# configured before keeps the placeholder that stood here; it is dropped.)
set(HARTMANN_FIT_HOMEPAGE "" CACHE STRING "Home page named in the packages (none when empty)")
if(HARTMANN_FIT_HOMEPAGE STREQUAL "https://github.com/hartmann-fit/hartmann-fit")
  set_property(CACHE HARTMANN_FIT_HOMEPAGE PROPERTY VALUE "")
endif()
set(HARTMANN_FIT_DEBIAN_RELEASE 1 CACHE STRING "Debian revision of the package")

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

find_program(HARTMANN_FIT_GZIP gzip)

# gzip -9n: the best compression, without the file's name and time, so that the same input
# gives the same bytes.
function(hartmann_fit_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${HARTMANN_FIT_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
endfunction()

if(NOT WIN32)
  if(NOT HARTMANN_FIT_GZIP)
    message(FATAL_ERROR "gzip not found; it compresses the manual page and the changelog")
  endif()
  set(doc_dir share/doc/hartmann-fit)
  configure_file(${packaging_dir}/man/hartmann-fit.1 ${packaging_out}/hartmann-fit.1 @ONLY)
  configure_file(${packaging_dir}/debian/changelog.in ${packaging_out}/changelog.Debian @ONLY)
  # Without a home page the copyright file has no Source field (the format allows that).
  file(READ ${packaging_dir}/debian/copyright.in copyright_template)
  if(NOT HARTMANN_FIT_HOMEPAGE)
    string(REPLACE "Source: @HARTMANN_FIT_HOMEPAGE@\n" "" copyright_template "${copyright_template}")
  endif()
  file(CONFIGURE OUTPUT ${packaging_out}/copyright CONTENT "${copyright_template}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_dir}/debian/copyright.in)
  hartmann_fit_gzip(${packaging_out}/hartmann-fit.1 ${packaging_out}/hartmann-fit.1.gz)
  hartmann_fit_gzip(${packaging_out}/changelog.Debian ${packaging_out}/changelog.Debian.gz)
  # Debian compresses a document of more than 4 kB in its doc folder.
  hartmann_fit_gzip(${PROJECT_SOURCE_DIR}/README.md ${packaging_out}/README.md.gz)
  # The report's documentation, which --help names where it is installed.
  hartmann_fit_gzip(${PROJECT_SOURCE_DIR}/docs/report.md ${packaging_out}/report.md.gz)
  add_custom_target(hartmann_fit_documents ALL DEPENDS ${packaging_out}/hartmann-fit.1.gz
    ${packaging_out}/changelog.Debian.gz ${packaging_out}/README.md.gz
    ${packaging_out}/report.md.gz)
  set(HARTMANN_FIT_MAN_PAGE ${packaging_out}/hartmann-fit.1)

  install(FILES ${packaging_out}/hartmann-fit.1.gz DESTINATION share/man/man1)
  install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.Debian.gz
    ${packaging_out}/README.md.gz ${packaging_out}/report.md.gz DESTINATION ${doc_dir})
  install(FILES ${PROJECT_SOURCE_DIR}/examples/n-bk7.csv DESTINATION ${doc_dir}/examples)
  install(FILES ${packaging_dir}/debian/lintian-overrides DESTINATION share/lintian/overrides
    RENAME hartmann-fit)
  # A stripped install (cmake --install --strip, and CPack's, CPACK_STRIP_FILES) also drops the
  # compiler's version notes (.comment, .note) that plain strip keeps, as Debian's dh_strip
  # does.
  if(CMAKE_OBJCOPY)
    set(stripped_binaries "bin/$<TARGET_FILE_NAME:hartmann-fit>")
    if(TARGET hartmann-fit-gtk)
      list(APPEND stripped_binaries "lib/hartmann-fit/$<TARGET_FILE_NAME:hartmann-fit-gtk>")
    endif()
    if(TARGET hartmann-fit-render)
      list(APPEND stripped_binaries "lib/hartmann-fit/$<TARGET_FILE_NAME:hartmann-fit-render>")
    endif()
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary ${stripped_binaries})
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\"
            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
      endif()")
  endif()
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  # Where the README's link points to, and --help names it.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/report.md DESTINATION docs)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/n-bk7.csv DESTINATION examples)
endif()

set(CPACK_PACKAGE_NAME hartmann-fit)
set(CPACK_PACKAGE_VENDOR "The hartmann-fit developers")
set(CPACK_PACKAGE_CONTACT "${HARTMANN_FIT_MAINTAINER}")
if(HARTMANN_FIT_HOMEPAGE)
  set(CPACK_PACKAGE_HOMEPAGE_URL "${HARTMANN_FIT_HOMEPAGE}")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "least-squares fit of Hartmann's dispersion formula n = n0 + c / (x - x0)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HARTMANN_FIT_MAINTAINER}")
  # CPack would otherwise take CMAKE_PROJECT_HOMEPAGE_URL; there is none, and no Homepage field.
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${HARTMANN_FIT_HOMEPAGE}")
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${HARTMANN_FIT_DEBIAN_RELEASE})
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The binaries are built with Debian's hardening flags (HartmannFitDebianBuildFlags.cmake)
  # and lose the compiler's notes when stripped (above). What lintian (--pedantic, with the
  # info tags) still says is overridden in packaging/debian/lintian-overrides, each with its
  # reason: the upload that closes no bug, CPack's ldconfig calls, and words of the German
  # texts that the spelling check takes for English.
  # The synopsis line is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Reads measured pairs (x, n), such as refractive index against wavelength, from\n\
a text file and fits n0, c and x0 by Gauss-Newton iterations, exact to the bit\n\
on every build. The interactive program shows each iteration's parameters and\n\
mean errors; the command line reports fits to convergence as text, JSON or CSV,\n\
with n at chosen wavelengths, Abbe numbers and an SVG plot. The texts are\n\
German; on a desktop the file choice and the results appear in GTK dialogs.")
elseif(WIN32)
  set(CPACK_GENERATOR NSIS ZIP)
  set(CPACK_PACKAGE_FILE_NAME hartmann-fit-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY hartmann-fit)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY hartmann-fit)
  # The Start menu gets the program of the graphical subsystem, which opens its own console,
  # and the report on the desktop, "Hartmann-Fit Bericht" (--desktop-report), which is also in
  # "Open with" of .csv and .txt files (packaging/windows/).
  set(CPACK_PACKAGE_EXECUTABLES hartmann-fit hartmann-fit)
  set(CPACK_NSIS_CREATE_ICONS_EXTRA "!include '${packaging_dir}/windows/report-shortcut.nsh'")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA
    "!include '${packaging_dir}/windows/report-shortcut-delete.nsh'")
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "!include '${packaging_dir}/windows/report-entry-install.nsh'")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "!include '${packaging_dir}/windows/report-entry-uninstall.nsh'")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_DISPLAY_NAME hartmann-fit)
  # Also the name of the Start-menu folder.
  set(CPACK_NSIS_PACKAGE_NAME hartmann-fit)
  if(HARTMANN_FIT_HOMEPAGE)
    set(CPACK_NSIS_URL_INFO_ABOUT "${HARTMANN_FIT_HOMEPAGE}")
  endif()
  set(CPACK_NSIS_CONTACT "${HARTMANN_FIT_MAINTAINER}")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\hartmann-fit.exe")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # A page of the installer offers to put bin\ on PATH, so that "hartmann-fit --report"
  # works in cmd.exe; a silent installation (/S) leaves PATH alone.
  set(CPACK_NSIS_MODIFY_PATH ON)
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
  if(HARTMANN_FIT_ICON_ICO)
    set(CPACK_NSIS_MUI_ICON ${HARTMANN_FIT_ICON_ICO})
    set(CPACK_NSIS_MUI_UNIICON ${HARTMANN_FIT_ICON_ICO})
  endif()
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  # A 64-bit installer for a 64-bit program: it runs where 32-bit Windows programs cannot
  # (a 64-bit-only wine, Windows without WoW64).
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
endif()

include(CPack)
