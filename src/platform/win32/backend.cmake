# The Windows back end: the program's own console, the system's open-file dialog and message
# boxes, and the data file through CreateFileW.
target_sources(hartmann_fit_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/console_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_buffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_access_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_output_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/installed_files_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_memory_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/redirected_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_viewer_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_streams_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_error_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wide_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_lock.cpp)
target_link_libraries(hartmann_fit_platform PUBLIC comctl32 comdlg32 ole32 shell32 user32)

# The manifest and the resources (icon, version information) of both programs, configured
# from the project's version. MSVC's linker embeds a .manifest source itself; other tool
# chains compile it into the resources.
configure_file(${CMAKE_CURRENT_LIST_DIR}/hartmann-fit.manifest.in
  ${CMAKE_CURRENT_BINARY_DIR}/hartmann-fit.manifest @ONLY)
set(HARTMANN_FIT_RC_MANIFEST "1 24 \"${CMAKE_CURRENT_BINARY_DIR}/hartmann-fit.manifest\"")
if(MSVC)
  set(HARTMANN_FIT_RC_MANIFEST "")
endif()
set(HARTMANN_FIT_RC_ICON "")
if(HARTMANN_FIT_ICON_ICO)
  set(HARTMANN_FIT_RC_ICON "1 ICON \"${HARTMANN_FIT_ICON_ICO}\"")
endif()
foreach(suffix exe com)
  set(HARTMANN_FIT_RC_FILE_NAME hartmann-fit.${suffix})
  set(HARTMANN_FIT_RC_DESCRIPTION "Hartmann-Ausgleich der Dispersionsformel n = n0 + c / (x - x0)")
  if(suffix STREQUAL "com")
    string(APPEND HARTMANN_FIT_RC_DESCRIPTION " (Konsolenprogramm)")
  endif()
  set(rc_${suffix} ${CMAKE_CURRENT_BINARY_DIR}/hartmann-fit-${suffix}.rc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/hartmann-fit.rc.in ${rc_${suffix}} @ONLY)
  set_source_files_properties(${rc_${suffix}} PROPERTIES
    OBJECT_DEPENDS "${HARTMANN_FIT_ICON_ICO};${CMAKE_CURRENT_BINARY_DIR}/hartmann-fit.manifest")
endforeach()
if(NOT MSVC)
  enable_language(RC)
endif()

# A program of the graphical subsystem with wWinMain, carrying its manifest.
set(HARTMANN_FIT_EXECUTABLE_KIND WIN32)
set(HARTMANN_FIT_ENTRY_SOURCES ${CMAKE_CURRENT_LIST_DIR}/entry_win32.cpp ${rc_exe})
if(MSVC)
  list(APPEND HARTMANN_FIT_ENTRY_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/hartmann-fit.manifest)
else()
  # The entry point is wWinMain; only the program, not the test programs, starts there. The
  # call runs once the program's target exists, at the end of this folder.
  cmake_language(DEFER CALL target_link_options hartmann-fit PRIVATE -municode)
endif()

# hartmann-fit.com, its console-subsystem twin from the same code: cmd.exe prefers it when
# "hartmann-fit" is typed, waits for it, and its output can be piped.
add_executable(hartmann-fit-console ${CMAKE_CURRENT_LIST_DIR}/entry_console_win32.cpp ${rc_com})
if(MSVC)
  target_sources(hartmann-fit-console PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/hartmann-fit.manifest)
else()
  target_link_options(hartmann-fit-console PRIVATE -municode)
endif()
target_link_libraries(hartmann-fit-console PRIVATE hartmann_fit_program)
set_target_properties(hartmann-fit-console PROPERTIES
  OUTPUT_NAME hartmann-fit SUFFIX .com RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
install(TARGETS hartmann-fit-console RUNTIME DESTINATION bin)
if(TARGET hartmann_fit_icons)
  add_dependencies(hartmann-fit-console hartmann_fit_icons)
  cmake_language(DEFER CALL add_dependencies hartmann-fit hartmann_fit_icons)
endif()
