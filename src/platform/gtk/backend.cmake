# The Linux desktop back end: GTK 3 dialogs when a display is there, the terminal's console
# always; without a display the dialogs fall back to the terminal's stand-ins.
#
# GTK lives in a module of its own, hartmann-fit-gtk.so, which the program loads only when a
# display is there: a terminal session never loads GTK's many libraries (a start 20 ms
# sooner). The module stands beside the program in the build folder and in lib/hartmann-fit/
# when installed.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HARTMANN_FIT_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)

add_library(hartmann-fit-gtk MODULE
  ${CMAKE_CURRENT_LIST_DIR}/chooser_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_module_gtk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_gtk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_gtk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../default_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../posix/utf8_text.cpp)
target_include_directories(hartmann-fit-gtk PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
target_link_libraries(hartmann-fit-gtk PRIVATE PkgConfig::HARTMANN_FIT_GTK hartmann_fit_options
  hartmann_fit_text)
set_target_properties(hartmann-fit-gtk PROPERTIES
  PREFIX ""
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
install(TARGETS hartmann-fit-gtk LIBRARY DESTINATION lib/hartmann-fit)

include(${CMAKE_CURRENT_LIST_DIR}/../posix/terminal_sources.cmake)
target_sources(hartmann_fit_platform PRIVATE
  ${HARTMANN_FIT_POSIX_TERMINAL_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/desktop_gtk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_gtk.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/startup_gtk.cpp PROPERTIES
  COMPILE_DEFINITIONS "HARTMANN_FIT_GTK_MODULE_FROM_PROGRAM=\"../lib/hartmann-fit/hartmann-fit-gtk.so\"")
target_link_libraries(hartmann_fit_platform PRIVATE ${CMAKE_DL_LIBS})
# Whatever links the platform (the program, its tests) finds the module built.
add_dependencies(hartmann_fit_platform hartmann-fit-gtk)

# The desktop entries: the program in a terminal, which is its console; and the report of the
# chosen files as a page in the browser (--desktop-report), without a terminal.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/hartmann-fit.desktop
  ${CMAKE_CURRENT_LIST_DIR}/hartmann-fit-report.desktop DESTINATION share/applications)
