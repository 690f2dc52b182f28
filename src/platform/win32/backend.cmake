# The Windows back end: the program's own console, the system's open-file dialog and message
# boxes, and the data file through CreateFileW.
target_sources(hartmann_fit_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/console_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_buffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_access_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_output_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_memory_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/redirected_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_streams_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_error_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wide_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_lock.cpp)
target_link_libraries(hartmann_fit_platform PUBLIC comctl32 comdlg32 ole32 shell32 user32)

# A program of the graphical subsystem with wWinMain, carrying its manifest. MSVC's linker
# embeds a .manifest source itself; other tool chains compile it into a resource.
set(HARTMANN_FIT_EXECUTABLE_KIND WIN32)
if(MSVC)
  set(HARTMANN_FIT_ENTRY_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/entry_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hartmann-fit.manifest)
else()
  enable_language(RC)
  set(HARTMANN_FIT_ENTRY_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/entry_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hartmann-fit.rc)
  # The entry point is wWinMain; only the program, not the test programs, starts there. The
  # call runs once the program's target exists, at the end of this folder.
  cmake_language(DEFER CALL target_link_options hartmann-fit PRIVATE -municode)
endif()
