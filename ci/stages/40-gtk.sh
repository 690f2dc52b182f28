#!/usr/bin/env bash
# The Linux desktop build: the GTK back end with its real dialogs driven under Xvfb, then the
# Debian package, unpacked and checked as a clean system would take it.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"
build=build/ci
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The headless tests rely on no display being there; the GUI tests start their own.
unset DISPLAY WAYLAND_DISPLAY
# Missing Xvfb or xdotool must fail here, not skip.
export HARTMANN_FIT_GUI_REQUIRED=1

fail() {
  echo "40-gtk: $*" >&2
  exit 1
}

# Wherever GTK is installed the native stage's tree (preset ci: Release, warnings as errors)
# is this very build, the GTK back end; it is brought up to date and used, not built again.
echo "-- build (preset ci, back end gtk, warnings as errors)"
cmake --preset ci
cmake --build --preset ci
cmake --build --preset ci --target hartmann-fit-gtk >/dev/null 2>&1 ||
  fail "the preset ci did not choose the GTK back end (is libgtk-3-dev installed?)"

echo "-- tests without a display"
timeout 900 ctest --test-dir "$build" --output-on-failure --no-tests=error -LE gui -j4
# A case whose program or first window does not come up in time is started once more by its
# driver; any other failure fails at once.
echo "-- tests of the real dialogs under Xvfb"
timeout 900 ctest --test-dir "$build" --output-on-failure --no-tests=error -L gui -j4
echo "screenshots: $build/tests/gtk/screenshots"

echo "-- install rules"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for file in bin/hartmann-fit lib/hartmann-fit/hartmann-fit-gtk.so \
  share/applications/hartmann-fit.desktop; do
  [ -f "$scratch/prefix/$file" ] || fail "cmake --install did not put $file in place"
done
desktop-file-validate "$scratch/prefix/share/applications/hartmann-fit.desktop"

echo "-- Debian package"
rm -f "$build"/hartmann-fit_*.deb
(cd "$build" && timeout 300 cpack -G DEB)
deb=$(ls "$build"/hartmann-fit_*.deb)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libgtk-3-0 libglib2.0-0 libstdc++6; do
  grep -q "\\b$package\\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/hartmann-fit ./usr/lib/hartmann-fit/hartmann-fit-gtk.so \
  ./usr/share/applications/hartmann-fit.desktop; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done

dpkg-deb -x "$deb" "$scratch/root"
program="$scratch/root/usr/bin/hartmann-fit"
module="$scratch/root/usr/lib/hartmann-fit/hartmann-fit-gtk.so"
ldd "$program" "$module"
if ldd "$program" "$module" | grep -q "not found"; then fail "the package misses a library"; fi
# GTK is loaded with the module, on a display only; the program itself starts without it.
ldd "$module" | grep -q "libgtk-3.so.0" || fail "the packaged GTK module is not linked to GTK 3"
if ldd "$program" | grep -q "libgtk-3.so.0"; then fail "the program loads GTK at every start"; fi

# The packaged program, run headless, prints what the independent model of the fit prints.
expected=$(python3 tests/reference/hartmann_reference.py examples/n-bk7.csv 2)
actual=$(printf 'examples/n-bk7.csv\n\n' | timeout 60 "$program" 2>/dev/null)
[ "$actual" = "$expected" ] || fail "the packaged program prints other lines than expected"

# apt takes the package here, and resolves all its dependencies from the archive as it would
# on a clean system: one on which no package at all is installed yet.
timeout 300 apt-get install --simulate --no-install-recommends "$(realpath "$deb")"
: >"$scratch/no-packages"
timeout 300 apt-get install --simulate --no-install-recommends \
  -o Dir::State::status="$scratch/no-packages" "$(realpath "$deb")" >"$scratch/clean-system.txt" ||
  { cat "$scratch/clean-system.txt"; fail "apt cannot install the package on a clean system"; }
grep -q '^Inst libgtk-3-0 ' "$scratch/clean-system.txt" || fail "apt would not bring GTK 3 along"
echo "on a clean system apt would install $(grep -c '^Inst ' "$scratch/clean-system.txt") packages"
echo "-- 40-gtk passed"
