# Compiler settings every target of the project carries.
add_library(hartmann_fit_options INTERFACE)
target_compile_features(hartmann_fit_options INTERFACE cxx_std_20)

if(MSVC)
  # Floating-point expressions are evaluated as written, without contraction.
  target_compile_options(hartmann_fit_options INTERFACE /W4 /fp:precise /utf-8)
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
