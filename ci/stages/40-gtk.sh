#!/usr/bin/env bash
# The Linux desktop build: the GTK back end with its real dialogs driven under Xvfb, then the
# Debian package: checked by lintian, unpacked and checked as a clean system would take it,
# installed with apt on this machine, run, and removed again.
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
  share/applications/hartmann-fit.desktop share/man/man1/hartmann-fit.1.gz \
  share/icons/hicolor/scalable/apps/hartmann-fit.svg share/doc/hartmann-fit/copyright; do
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
doc=./usr/share/doc/hartmann-fit
for file in ./usr/bin/hartmann-fit ./usr/lib/hartmann-fit/hartmann-fit-gtk.so \
  ./usr/share/applications/hartmann-fit.desktop ./usr/share/man/man1/hartmann-fit.1.gz \
  $doc/copyright $doc/changelog.Debian.gz $doc/README.md.gz $doc/examples/n-bk7.csv \
  ./usr/share/icons/hicolor/scalable/apps/hartmann-fit.svg \
  ./usr/share/lintian/overrides/hartmann-fit; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
for size in 16 32 48 64 128 256; do
  grep -q " ./usr/share/icons/hicolor/${size}x${size}/apps/hartmann-fit.png\$" <<<"$contents" ||
    fail "the package lacks the ${size}x${size} icon"
done
# Files 0644, programs 0755, directories 0755, all root's.
if awk '$1 !~ /^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x)$/ || $2 != "root/root"' <<<"$contents" |
  grep .; then fail "files with other permissions or owners"; fi
[ "$(dpkg-deb -f "$deb" Section)" = science ] || fail "the package is not in section science"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" != *@localhost* ]] || fail "the maintainer is at localhost: $maintainer"
[[ "$(dpkg-deb -f "$deb" Homepage)" == https://* ]] || fail "the package names no home page"

echo "-- lintian"
# Errors fail the stage; a warning that stays is overridden with its reason (the overrides
# are printed) or explained beside the CPack settings.
timeout 600 lintian --fail-on error --show-overrides --pedantic "$deb" </dev/null

dpkg-deb -x "$deb" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/hartmann-fit.desktop"
grep -qx 'Exec=hartmann-fit %f' "$scratch/root/usr/share/applications/hartmann-fit.desktop" ||
  fail "the desktop entry does not hand the file to the program"
# The packaged binaries are stripped and carry no run path.
for binary in "$scratch/root/usr/bin/hartmann-fit" \
  "$scratch/root/usr/lib/hartmann-fit/hartmann-fit-gtk.so"; do
  # (The outputs are read whole first: with pipefail, grep -q ending early would fail the
  # writer.)
  kind=$(file "$binary")
  grep -q ', stripped' <<<"$kind" || fail "$binary is not stripped"
  dynamic=$(readelf -d "$binary")
  if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then fail "$binary has a run path"; fi
done
# The manual page as man shows it, without a warning.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$scratch/root/usr/share/man/man1/hartmann-fit.1.gz" \
  >"$scratch/man.txt" 2>"$scratch/man-warnings.txt"
if [ -s "$scratch/man-warnings.txt" ]; then cat "$scratch/man-warnings.txt"; fail "man warns"; fi

program="$scratch/root/usr/bin/hartmann-fit"
module="$scratch/root/usr/lib/hartmann-fit/hartmann-fit-gtk.so"
# Read whole first: with pipefail, grep -q ending early would fail ldd's side of the pipe.
libraries=$(ldd "$program" "$module")
echo "$libraries"
module_libraries=$(ldd "$module")
program_libraries=$(ldd "$program")
if grep -q "not found" <<<"$libraries"; then fail "the package misses a library"; fi
# GTK is loaded with the module, on a display only; the program itself starts without it.
grep -q "libgtk-3.so.0" <<<"$module_libraries" || fail "the packaged GTK module is not linked to GTK 3"
if grep -q "libgtk-3.so.0" <<<"$program_libraries"; then fail "the program loads GTK at every start"; fi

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

echo "-- apt-get install of the package on this machine, a run, and its removal"
if [[ "$(dpkg-query -W -f '${Status}' hartmann-fit 2>/dev/null || true)" == *installed* ]]; then
  fail "hartmann-fit is installed on this machine already; remove it first"
fi
dpkg-query -W -f '${Package}\n' | sort >"$scratch/packages-before.txt"
remove_installed() {
  # The package and whatever apt brought along for it; the machine is left as it was.
  comm -13 "$scratch/packages-before.txt" <(dpkg-query -W -f '${Package}\n' | sort) \
    >"$scratch/packages-added.txt"
  if [ -s "$scratch/packages-added.txt" ]; then
    # shellcheck disable=SC2046
    DEBIAN_FRONTEND=noninteractive timeout 300 apt-get remove --purge -y -q \
      $(cat "$scratch/packages-added.txt") </dev/null >/dev/null
  fi
}
trap 'remove_installed; rm -rf "$scratch"' EXIT
DEBIAN_FRONTEND=noninteractive timeout 600 apt-get install -y -q --no-install-recommends \
  "$(realpath "$deb")" </dev/null
example=/usr/share/doc/hartmann-fit/examples/n-bk7.csv
[ -f "$example" ] || fail "the installed package has no $example"
expected=$(python3 tests/reference/hartmann_reference.py "$example" 3)
actual=$(printf '%s\n\n\n' "$example" | timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY \
  hartmann-fit 2>/dev/null)
[ "$actual" = "$expected" ] || fail "the installed program prints other lines than expected"
[ "$(command -v hartmann-fit)" = /usr/bin/hartmann-fit ] || fail "hartmann-fit is not /usr/bin's"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings hartmann-fit >/dev/null 2>"$scratch/man-warnings.txt"
if [ -s "$scratch/man-warnings.txt" ]; then cat "$scratch/man-warnings.txt"; fail "man warns"; fi
# The desktop knows it opens CSV files, and lists it with its icon: screenshots of GTK's
# "open with" dialog, in English and in German.
csv_programs=$(gio mime text/csv)
grep -q 'hartmann-fit.desktop' <<<"$csv_programs" || fail "hartmann-fit is no program for CSV files"
tests/gtk/desktop_entry_screenshot.sh "$build/tests/gtk/hartmann_fit_app_chooser" \
  "$here/$build/open-with-csv.png"
tests/gtk/desktop_entry_screenshot.sh "$build/tests/gtk/hartmann_fit_app_chooser" \
  "$here/$build/open-with-csv-de.png" de
# A CSV file opened with the desktop entry, as a desktop does: in a terminal.
timeout 120 tests/gtk/open_csv_from_desktop_entry.sh "$here/$build/open-csv" </dev/null
DEBIAN_FRONTEND=noninteractive timeout 300 apt-get remove --purge -y -q hartmann-fit </dev/null
for path in /usr/bin/hartmann-fit /usr/lib/hartmann-fit /usr/share/doc/hartmann-fit \
  /usr/share/man/man1/hartmann-fit.1.gz /usr/share/applications/hartmann-fit.desktop \
  /usr/share/icons/hicolor/scalable/apps/hartmann-fit.svg; do
  [ ! -e "$path" ] || fail "$path is left after the removal"
done
remove_installed
echo "-- 40-gtk passed"
