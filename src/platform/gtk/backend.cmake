# The Linux desktop back end: GTK 3 dialogs when a display is there, the terminal's console
# always; without a display the dialogs fall back to the terminal's stand-ins.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HARTMANN_FIT_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)

include(${CMAKE_CURRENT_LIST_DIR}/../posix/terminal_sources.cmake)
target_sources(hartmann_fit_platform PRIVATE
  ${HARTMANN_FIT_POSIX_TERMINAL_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/chooser_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_gtk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_gtk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_gtk.cpp)
target_link_libraries(hartmann_fit_platform PRIVATE PkgConfig::HARTMANN_FIT_GTK)

# The desktop entry starts the program in a terminal, which is its console.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/hartmann-fit.desktop DESTINATION share/applications)
