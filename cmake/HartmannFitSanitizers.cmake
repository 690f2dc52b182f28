# AddressSanitizer and UndefinedBehaviorSanitizer on every target (HARTMANN_FIT_SANITIZE), and
# the coverage instrumentation that the libFuzzer targets need (HARTMANN_FIT_FUZZ).
#
# The fit is meant to make infinities and NaN, so a float division by zero is no fault; every
# other undefined-behaviour check is on, and the first report of any kind ends the program.
if(HARTMANN_FIT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HARTMANN_FIT_FUZZ needs clang (libFuzzer); configure with "
                        "CMAKE_CXX_COMPILER=clang++ or use the preset 'fuzz'")
  endif()
  set(HARTMANN_FIT_SANITIZE ON)
endif()

if(HARTMANN_FIT_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "HARTMANN_FIT_SANITIZE is for clang and gcc")
  endif()
  # gcc leaves float-cast-overflow out of "undefined"; it is named so that both compilers
  # check a NaN or infinity converted to an integer.
  set(hartmann_fit_sanitizer_flags
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize=float-divide-by-zero
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang leaves the bounds of local arrays out of "undefined"; gcc has no such check.
    list(APPEND hartmann_fit_sanitizer_flags -fsanitize=local-bounds)
  endif()
  target_compile_options(hartmann_fit_options INTERFACE ${hartmann_fit_sanitizer_flags} -g)
  target_link_options(hartmann_fit_options INTERFACE ${hartmann_fit_sanitizer_flags})
  if(HARTMANN_FIT_FUZZ)
    target_compile_options(hartmann_fit_options INTERFACE -fsanitize=fuzzer-no-link
      -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt)
  endif()

  # What every test run gets: stop at the first report with an abort, which no test can
  # mistake for one of the program's own exit statuses, and look for leaks at the end.
  set(HARTMANN_FIT_TEST_ENVIRONMENT
    "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1"
    "UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1"
    "LSAN_OPTIONS=report_objects=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
else()
  set(HARTMANN_FIT_TEST_ENVIRONMENT "")
endif()
