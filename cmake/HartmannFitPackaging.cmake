# Packages of what `cmake --install` puts in place; on Linux a Debian package whose
# dependencies dpkg-shlibdeps reads off the program's shared libraries.
set(CPACK_PACKAGE_NAME hartmann-fit)
set(CPACK_PACKAGE_VENDOR "hartmann-fit")
set(CPACK_PACKAGE_CONTACT "hartmann-fit maintainers <hartmann-fit@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Least-squares fit of Hartmann's dispersion formula n = n0 + c / (x - x0)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Reads measured pairs (x, n) from a text file, fits n0, c and x0 by Gauss-Newton\n\
iterations and shows each iteration's parameters and mean errors. The texts are\n\
German; on a desktop the file choice and the results appear in GTK dialogs.")
endif()

include(CPack)
