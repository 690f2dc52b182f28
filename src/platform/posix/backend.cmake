# The terminal back end: console on the standard streams, dialogs as prompts on standard error.
include(${CMAKE_CURRENT_LIST_DIR}/terminal_sources.cmake)
target_sources(hartmann_fit_platform PRIVATE
  ${HARTMANN_FIT_POSIX_TERMINAL_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/dialog_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_posix.cpp)
