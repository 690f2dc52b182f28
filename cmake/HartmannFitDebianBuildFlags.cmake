# Debian's build flags, as dpkg-buildflags gives them with every hardening feature
# (DEB_BUILD_MAINT_OPTIONS=hardening=+all): fortified libc calls (-D_FORTIFY_SOURCE=2), the
# stack protector, read-only relocations bound at start (-z relro -z now); a position-
# independent executable is Debian's compiler's default (dpkg-buildflags names it a builtin).
# A Debian package is built so; CPack's package of this build is then too, and
# ci/stages/40-gtk.sh checks the packaged binaries for each feature.
#
# On by default where dpkg-buildflags is there, for a native optimized build without the
# sanitizers (they bring their own instrumentation, and fortification needs optimization).
# The flags go before the build type's (so Release's -O3 follows Debian's -O2) and before the
# project's own options, which keep -ffp-contract=off and -fno-fast-math last. A flag that would
# change floating-point results stops the configuration.
set(hartmann_fit_debian_flags_default OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING AND NOT HARTMANN_FIT_SANITIZE
   AND NOT HARTMANN_FIT_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(HARTMANN_FIT_DPKG_BUILDFLAGS dpkg-buildflags)
  if(HARTMANN_FIT_DPKG_BUILDFLAGS)
    set(hartmann_fit_debian_flags_default ON)
  endif()
endif()
option(HARTMANN_FIT_DEBIAN_BUILD_FLAGS
  "Build with dpkg-buildflags' CPPFLAGS, CXXFLAGS and LDFLAGS, all hardening on"
  ${hartmann_fit_debian_flags_default})

if(HARTMANN_FIT_DEBIAN_BUILD_FLAGS)
  find_program(HARTMANN_FIT_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  # The caller's own wishes (DEB_BUILD_MAINT_OPTIONS, DEB_CXXFLAGS_APPEND, …) still count;
  # run from the source folder, the file prefix map makes the paths in the binaries relative.
  set(hartmann_fit_maint_options "hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${hartmann_fit_maint_options}"
              ${HARTMANN_FIT_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE hartmann_fit_debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${result})")
    endif()
  endforeach()
  set(hartmann_fit_debian_compile "${hartmann_fit_debian_CPPFLAGS} ${hartmann_fit_debian_CXXFLAGS}")
  string(CONCAT hartmann_fit_fp_flags "(^| )(-Ofast|-ffast-math|-funsafe-math-optimizations|"
    "-fassociative-math|-freciprocal-math|-ffinite-math-only|-fno-signed-zeros|"
    "-ffp-contract=(fast|on)|-fexcess-precision=fast|-mfpmath=387|-fcx-limited-range)( |$)")
  if(hartmann_fit_debian_compile MATCHES "${hartmann_fit_fp_flags}")
    message(FATAL_ERROR "dpkg-buildflags gives ${CMAKE_MATCH_2}, which changes floating-point "
      "results; hartmann-fit must be built without it (or -DHARTMANN_FIT_DEBIAN_BUILD_FLAGS=OFF).")
  endif()
  string(APPEND CMAKE_CXX_FLAGS " ${hartmann_fit_debian_compile}")
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${hartmann_fit_debian_LDFLAGS}")
  endforeach()
  message(STATUS "hartmann-fit: Debian build flags: ${hartmann_fit_debian_compile} "
    "${hartmann_fit_debian_LDFLAGS}")
endif()
