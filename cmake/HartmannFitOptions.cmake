# Compiler settings every target of the project carries.
add_library(hartmann_fit_options INTERFACE)
target_compile_features(hartmann_fit_options INTERFACE cxx_std_20)

if(MSVC)
  # Floating-point expressions are evaluated as written, without contraction: a fused
  # multiply-add rounds once where the program rounds twice, and would change the printed
  # digits. Before MSVC 19.30 (Visual Studio 2022 17.0) /fp:precise allowed contractions (the
  # fp_contract pragma defaulted to on); since then it makes none unless /fp:contract or
  # /fp:fast asks for them, so the flags must hold neither.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19.30)
    message(FATAL_ERROR "hartmann-fit needs MSVC 19.30 (Visual Studio 2022 17.0) or newer; "
      "this is MSVC ${CMAKE_CXX_COMPILER_VERSION}. Older versions fuse floating-point "
      "operations under /fp:precise, and the program would print other digits.")
  endif()
  set(hartmann_fit_user_flags "${CMAKE_CXX_FLAGS}")
  foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    string(APPEND hartmann_fit_user_flags " ${CMAKE_CXX_FLAGS_${config}}")
  endforeach()
  if(hartmann_fit_user_flags MATCHES "[-/]fp:(contract|fast)")
    message(FATAL_ERROR "The compiler flags hold ${CMAKE_MATCH_0}, which lets the compiler "
      "fuse floating-point operations; hartmann-fit must be built without it.")
  endif()
  target_compile_options(hartmann_fit_options INTERFACE /W4 /fp:precise /utf-8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang-cl fuses within an expression under /fp:precise wherever FMA is there (/arch:AVX2).
    target_compile_options(hartmann_fit_options INTERFACE /clang:-ffp-contract=off)
  endif()
  if(HARTMANN_FIT_WERROR)
    target_compile_options(hartmann_fit_options INTERFACE /WX)
  endif()
else()
  # No fused multiply-add and no fast-math: the results must be the same to the bit on every
  # build.
  target_compile_options(hartmann_fit_options INTERFACE
    -Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)
  if(HARTMANN_FIT_WERROR)
    target_compile_options(hartmann_fit_options INTERFACE -Werror)
  endif()
endif()

# Whether the faster readers and sums are built in (src/accelerated/); without them the program
# is the plain one alone, with the same output.
if(HARTMANN_FIT_ACCELERATED)
  target_compile_definitions(hartmann_fit_options INTERFACE HARTMANN_FIT_ACCELERATED=1)
else()
  target_compile_definitions(hartmann_fit_options INTERFACE HARTMANN_FIT_ACCELERATED=0)
endif()
