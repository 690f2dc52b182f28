# One helper registers every unit test: a GoogleTest program linked with the core and run
# by CTest, one CTest entry per program.
#
# A native build uses the installed GoogleTest. A cross build cannot link the build machine's
# libraries, so it builds GoogleTest from its sources (Debian's libgtest-dev puts them in
# /usr/src/googletest) with the cross compiler, and CTest runs the programs through
# CMAKE_CROSSCOMPILING_EMULATOR.
set(HARTMANN_FIT_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
    "GoogleTest sources that a cross build compiles")

if(NOT TARGET GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    if(NOT EXISTS ${HARTMANN_FIT_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "GoogleTest sources not found in ${HARTMANN_FIT_GOOGLETEST_SOURCE_DIR}")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${HARTMANN_FIT_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL SYSTEM)
    # The names an installed GoogleTest gives its targets; some versions define them already.
    foreach(library gtest gtest_main gmock gmock_main)
      if(TARGET ${library} AND NOT TARGET GTest::${library})
        add_library(GTest::${library} ALIAS ${library})
      endif()
    endforeach()
  else()
    find_package(GTest CONFIG QUIET)
    if(NOT GTest_FOUND)
      find_package(GTest REQUIRED)
    endif()
  endif()
endif()

set(HARTMANN_FIT_TEST_TIMEOUT 300 CACHE STRING "Seconds one test program may run")

function(hartmann_fit_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE hartmann_fit_interactive hartmann_fit_lab_files GTest::gtest_main ${ARG_LIBRARIES})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${HARTMANN_FIT_TEST_TIMEOUT})
endfunction()

# End-to-end tests run the built program headless with piped input (run_program.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(HARTMANN_FIT_E2E_DIR ${PROJECT_SOURCE_DIR}/tests/e2e)

# hartmann_fit_add_e2e_test(name STDIN text STATUS n [EXPECT file] [STDERR words...]
#                           [ARGS arguments...])
# runs build/hartmann-fit in tests/e2e/cases with the arguments and the text on standard
# input (\n and \r escapes are line ends) and compares the whole standard output with the
# expected file (none: empty) and the exit status.
function(hartmann_fit_add_e2e_test name)
  cmake_parse_arguments(ARG "" "STDIN;STATUS;EXPECT" "STDERR;ARGS" ${ARGN})
  set(command ${Python3_EXECUTABLE} ${HARTMANN_FIT_E2E_DIR}/run_program.py
    --program $<TARGET_FILE:hartmann-fit> --cwd ${HARTMANN_FIT_E2E_DIR}/cases
    "--stdin=${ARG_STDIN}" --expect-status ${ARG_STATUS})
  if(ARG_EXPECT)
    list(APPEND command --expect-stdout ${HARTMANN_FIT_E2E_DIR}/cases/${ARG_EXPECT})
  endif()
  foreach(words IN LISTS ARG_STDERR)
    list(APPEND command --stderr-contains "${words}")
  endforeach()
  foreach(argument IN LISTS ARG_ARGS)
    list(APPEND command "--arg=${argument}")
  endforeach()
  add_test(NAME e2e_${name} COMMAND ${command})
  set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 120 LABELS e2e)
endfunction()

# Gives every test of the calling directory the environment of the build (the sanitizers'
# options in a sanitizer build). Called at the end of each test folder's CMakeLists.txt.
function(hartmann_fit_set_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests AND HARTMANN_FIT_TEST_ENVIRONMENT)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT ${HARTMANN_FIT_TEST_ENVIRONMENT})
  endif()
endfunction()
