# The terminal back end: console on the standard streams, dialogs as prompts on standard error.
target_sources(hartmann_fit_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/console_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_access_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8_text.cpp)
