#!/usr/bin/env bash
# The terminal back end (posix), as the program is built where GTK is not installed: warnings
# as errors, and its whole test suite. The native stage builds the GTK back end wherever GTK
# is there, so this one is never built otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash ci/require-packages.sh 25-posix core plot packaging
build=build/stage-posix
# The headless tests rely on no display being there.
unset DISPLAY WAYLAND_DISPLAY

echo "-- configure and build (back end posix, warnings as errors)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARTMANN_FIT_WERROR=ON \
  -DHARTMANN_FIT_BACKEND=posix
cmake --build "$build"
# The terminal program neither builds nor loads a GTK module.
if [ -e "$build/hartmann-fit-gtk.so" ] || ldd "$build/hartmann-fit" | grep -q libgtk; then
  echo "25-posix: the posix build has GTK in it" >&2
  exit 1
fi

echo "-- tests"
timeout 900 ctest --test-dir "$build" --output-on-failure --no-tests=error -j4
echo "-- 25-posix passed"
