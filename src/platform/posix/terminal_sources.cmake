# The terminal's console, file access and output, standard streams, arguments, the program's
# own modules, table memory,
# dialog stand-ins, the installed documents and the viewer of the report's page, shared by the posix and the GTK back ends.
set(HARTMANN_FIT_POSIX_TERMINAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/console_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_access_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_output_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/installed_files_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_arguments_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_viewer_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_streams_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_memory_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8_text.cpp)
