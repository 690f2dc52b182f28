# Cross build for 64-bit Windows with the mingw-w64 compilers of Debian. The posix-thread
# variant is needed: GoogleTest does not build with the win32-thread one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HARTMANN_FIT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HARTMANN_FIT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HARTMANN_FIT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${HARTMANN_FIT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HARTMANN_FIT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program runs alone, without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs the Windows programs under wine, inside the session that tests/wine/wine-session.sh
# prepares.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tests/wine/wine-run.sh)
