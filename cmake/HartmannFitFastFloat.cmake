# fast_float (Debian: libfast-float-dev) reads the numbers; it is header-only. A cross build
# finds the build machine's headers too: they are offered through a folder of their own, so
# that no other header of /usr/include comes into the cross compiler's path.
find_path(HARTMANN_FIT_FAST_FLOAT_INCLUDE_DIR fast_float/fast_float.h
  PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT HARTMANN_FIT_FAST_FLOAT_INCLUDE_DIR)
  message(FATAL_ERROR "fast_float not found (Debian package libfast-float-dev)")
endif()
set(fast_float_folder ${PROJECT_BINARY_DIR}/fast_float_include)
file(MAKE_DIRECTORY ${fast_float_folder})
if(NOT EXISTS ${fast_float_folder}/fast_float)
  file(CREATE_LINK ${HARTMANN_FIT_FAST_FLOAT_INCLUDE_DIR}/fast_float ${fast_float_folder}/fast_float
    SYMBOLIC COPY_ON_ERROR)
endif()
add_library(hartmann_fit_fast_float INTERFACE)
target_include_directories(hartmann_fit_fast_float SYSTEM INTERFACE ${fast_float_folder})
