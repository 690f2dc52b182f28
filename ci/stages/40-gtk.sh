#!/usr/bin/env bash
# The Linux desktop build: the GTK back end with its real dialogs driven under Xvfb, then the
# Debian package, checked without changing this machine: lintian, the hardening of its
# binaries, unpacked into a scratch folder and run from there, its manual page and desktop
# entry as a desktop finds them in that folder, and apt's simulation of its installation on a
# clean system.
#
# The real installation with apt, a run of the installed program and the purge of the package
# and of whatever apt brought along happen only where that is safe and asked for: as root in
# CI (CI=true), or with HARTMANN_FIT_TEST_INSTALL=1 (through sudo when not root);
# HARTMANN_FIT_TEST_INSTALL=0 never installs. The machine's package list is compared before
# and after.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"
bash ci/require-packages.sh 40-gtk core gtk plot packaging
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

case "${HARTMANN_FIT_TEST_INSTALL:-}" in
  1) install=1 ;;
  0) install=0 ;;
  "") if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then install=1; else install=0; fi ;;
  *) fail "HARTMANN_FIT_TEST_INSTALL is 1 (install the package) or 0, not $HARTMANN_FIT_TEST_INSTALL" ;;
esac
sudo=()
if [ "$install" = 1 ] && [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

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
  lib/hartmann-fit/hartmann-fit-render.so share/applications/hartmann-fit.desktop \
  share/applications/hartmann-fit-report.desktop \
  share/man/man1/hartmann-fit.1.gz share/icons/hicolor/scalable/apps/hartmann-fit.svg \
  share/doc/hartmann-fit/copyright share/doc/hartmann-fit/report.md.gz; do
  [ -f "$scratch/prefix/$file" ] || fail "cmake --install did not put $file in place"
done
desktop-file-validate "$scratch/prefix/share/applications/hartmann-fit.desktop"
desktop-file-validate "$scratch/prefix/share/applications/hartmann-fit-report.desktop"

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
  ./usr/lib/hartmann-fit/hartmann-fit-render.so \
  ./usr/share/applications/hartmann-fit.desktop ./usr/share/applications/hartmann-fit-report.desktop \
  ./usr/share/man/man1/hartmann-fit.1.gz \
  $doc/copyright $doc/changelog.Debian.gz $doc/README.md.gz $doc/report.md.gz \
  $doc/examples/n-bk7.csv \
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
# The package names the home page HARTMANN_FIT_HOMEPAGE names, and none while that is empty:
# the project has none yet.
homepage=$(sed -n 's/^HARTMANN_FIT_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
[ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] ||
  fail "the package's home page is not \"$homepage\": $(dpkg-deb -f "$deb" Homepage)"

echo "-- lintian"
# Every tag of every level, the pedantic and the informational ones included, fails the stage
# unless it is overridden with its reason (packaging/debian/lintian-overrides; the overrides
# are printed). The verdict is read from the output: lintian's own --fail-on counts the
# overridden tags too once --show-overrides prints them.
# (Its own scratch files in the stage's.)
mkdir "$scratch/lintian-tmp"
TMPDIR="$scratch/lintian-tmp" timeout 600 lintian --pedantic --display-info --display-experimental \
  --show-overrides --fail-on none "$deb" </dev/null >"$scratch/lintian.txt" 2>&1 ||
  { cat "$scratch/lintian.txt"; fail "lintian did not run"; }
grep -v '^N: ' "$scratch/lintian.txt" || true
if grep -E '^[EWIPX]: ' "$scratch/lintian.txt" >/dev/null; then
  fail "lintian has tags that are not overridden (above)"
fi

dpkg-deb -x "$deb" "$scratch/root"
program="$scratch/root/usr/bin/hartmann-fit"
module="$scratch/root/usr/lib/hartmann-fit/hartmann-fit-gtk.so"
render_module="$scratch/root/usr/lib/hartmann-fit/hartmann-fit-render.so"
desktop_entry="$scratch/root/usr/share/applications/hartmann-fit.desktop"
desktop-file-validate "$desktop_entry"
grep -qx 'Exec=hartmann-fit %f' "$desktop_entry" ||
  fail "the desktop entry does not hand the file to the program"
report_entry="$scratch/root/usr/share/applications/hartmann-fit-report.desktop"
desktop-file-validate "$report_entry"
# The packaged binaries are stripped, without the compiler's notes, and carry no run path.
for binary in "$program" "$module" "$render_module"; do
  # (The outputs are read whole first: with pipefail, grep -q ending early would fail the
  # writer.)
  kind=$(file "$binary")
  grep -q ', stripped' <<<"$kind" || fail "$binary is not stripped"
  sections=$(readelf -SW "$binary")
  if grep -Eq ' \.comment | \.note ' <<<"$sections"; then fail "$binary keeps .comment or .note"; fi
  dynamic=$(readelf -d "$binary")
  if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then fail "$binary has a run path"; fi
done

echo "-- hardening of the packaged binaries (dpkg-buildflags, hardening=+all)"
# Read-only relocations bound at start, the stack protector; the program position-independent
# and with fortified libc calls. The GTK module calls no libc function whose size the compiler
# knows (only memcpy, from std::string), so fortification has nothing to check there; nor in
# the renderer module, which calls librsvg and cairo only.
for binary in "$program" "$module" "$render_module"; do
  segments=$(readelf -lW "$binary")
  dynamic=$(readelf -dW "$binary")
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q ' GNU_RELRO ' <<<"$segments" || fail "$binary has no RELRO segment"
  grep -Eq '\(FLAGS\) +BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' <<<"$dynamic" ||
    fail "$binary is not bound at start (BIND_NOW)"
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$binary is not built with the stack protector"
done
header=$(readelf -hW "$program")
dynamic=$(readelf -dW "$program")
symbols=$(readelf --dyn-syms -W "$program")
grep -Eq 'Type: +DYN ' <<<"$header" && grep -Eq '\(FLAGS_1\) +Flags:.* PIE' <<<"$dynamic" ||
  fail "$program is not a position-independent executable"
grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || fail "$program calls no fortified libc function"
# Debian's own checker agrees; the control-flow protection of newer Debian releases
# (-fcf-protection) is not among Debian 12's hardening flags.
hardening-check --nocfprotection "$program"
hardening-check --nocfprotection --nofortify "$module"
hardening-check --nocfprotection --nofortify "$render_module"

# The manual page as man shows it, without a warning: read from the file, and found by name
# where the package puts it.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$scratch/root/usr/share/man/man1/hartmann-fit.1.gz" \
  >"$scratch/man.txt" 2>"$scratch/man-warnings.txt"
if [ -s "$scratch/man-warnings.txt" ]; then cat "$scratch/man-warnings.txt"; fail "man warns"; fi
MANPATH="$scratch/root/usr/share/man" LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings hartmann-fit \
  >"$scratch/man-by-name.txt" 2>"$scratch/man-warnings.txt"
if [ -s "$scratch/man-warnings.txt" ]; then cat "$scratch/man-warnings.txt"; fail "man warns"; fi
cmp -s "$scratch/man.txt" "$scratch/man-by-name.txt" || fail "man finds another page by name"

# Read whole first: with pipefail, grep -q ending early would fail ldd's side of the pipe.
libraries=$(ldd "$program" "$module" "$render_module")
echo "$libraries"
module_libraries=$(ldd "$module")
program_libraries=$(ldd "$program")
if grep -q "not found" <<<"$libraries"; then fail "the package misses a library"; fi
# GTK is loaded with the module, on a display only; the program itself starts without it.
grep -q "libgtk-3.so.0" <<<"$module_libraries" || fail "the packaged GTK module is not linked to GTK 3"
if grep -q "libgtk-3.so.0" <<<"$program_libraries"; then fail "the program loads GTK at every start"; fi
# librsvg likewise, with the renderer module, for a PNG or PDF picture only.
if grep -q "librsvg-2.so.2" <<<"$program_libraries"; then fail "the program loads librsvg at every start"; fi

# The packaged program, run headless from the unpacked package on its own example, prints what
# the independent model of the fit prints.
example="$scratch/root/usr/share/doc/hartmann-fit/examples/n-bk7.csv"
expected=$(python3 tests/reference/hartmann_reference.py "$example" 3)
actual=$(printf '%s\n\n\n' "$example" | timeout 60 "$program" 2>/dev/null)
[ "$actual" = "$expected" ] || fail "the packaged program prints other lines than expected"
# The packaged program draws the fit as PNG through the packaged renderer module.
timeout 60 "$program" --report --plot "$scratch/packaged.png" "$example" >/dev/null ||
  fail "the packaged program writes no PNG picture"
[ "$(head -c 8 "$scratch/packaged.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the packaged program's PNG picture is no PNG"

# --help names the report's documentation where the package put it, and it is docs/report.md.
report_doc="$scratch/root/usr/share/doc/hartmann-fit/report.md.gz"
help=$(timeout 60 "$program" --help)
grep -qF "erklärt $report_doc." <<<"$help" || fail "--help does not name $report_doc: $help"
gzip -dc "$report_doc" | cmp -s - docs/report.md || fail "$report_doc is not docs/report.md"

# The desktop entry as a desktop meets it: GIO knows it opens CSV files, GTK's "open with"
# dialog lists it with its icon (screenshots, in English and in German), and a CSV file opened
# with it starts the program in a terminal. ENTRY is the entry; the caller sets PATH and the
# data folders (HARTMANN_FIT_XDG_DATA_DIRS) in which the desktop finds it.
desktop_checks() {
  local entry=$1 shots=$2
  local data_dirs=${HARTMANN_FIT_XDG_DATA_DIRS:-/usr/local/share:/usr/share}
  mkdir -p "$scratch/gio-home" "$shots"
  csv_programs=$(env -i PATH="$PATH" HOME="$scratch/gio-home" XDG_DATA_DIRS="$data_dirs" \
    gio mime text/csv)
  grep -q 'hartmann-fit.desktop' <<<"$csv_programs" || fail "hartmann-fit is no program for CSV files"
  tests/gtk/desktop_entry_screenshot.sh "$build/tests/gtk/hartmann_fit_app_chooser" \
    "$shots/open-with-csv.png"
  tests/gtk/desktop_entry_screenshot.sh "$build/tests/gtk/hartmann_fit_app_chooser" \
    "$shots/open-with-csv-de.png" de
  timeout 120 tests/gtk/open_csv_from_desktop_entry.sh "$shots/open-csv" "$entry" </dev/null
  # The report's entry: its Exec line with a recording viewer opens the page of the files.
  grep -q 'hartmann-fit-report.desktop' <<<"$csv_programs" ||
    fail "Hartmann-Fit Bericht is no program for CSV files"
  timeout 300 python3 tests/gtk/desktop_report_test.py --entry "$(dirname "$entry")/hartmann-fit-report.desktop" \
    --program-dir "$(dirname "$(command -v hartmann-fit)")" </dev/null
}

echo "-- the unpacked package on a desktop"
# What the installation's trigger does: the index of the programs for each file type.
update-desktop-database "$scratch/root/usr/share/applications"
PATH="$scratch/root/usr/bin:$PATH" \
  HARTMANN_FIT_XDG_DATA_DIRS="$scratch/root/usr/share:/usr/local/share:/usr/share" \
  desktop_checks "$desktop_entry" "$here/$build/package-unpacked"

# apt takes the package here, and resolves all its dependencies from the archive as it would
# on a clean system: one on which no package at all is installed yet. (A simulation; it
# changes nothing.)
timeout 300 apt-get install --simulate --no-install-recommends "$(realpath "$deb")" \
  >"$scratch/this-system.txt" 2>&1 ||
  { cat "$scratch/this-system.txt"; fail "apt cannot install the package on this machine"; }
cat "$scratch/this-system.txt"
: >"$scratch/no-packages"
timeout 300 apt-get install --simulate --no-install-recommends \
  -o Dir::State::status="$scratch/no-packages" "$(realpath "$deb")" >"$scratch/clean-system.txt" ||
  { cat "$scratch/clean-system.txt"; fail "apt cannot install the package on a clean system"; }
grep -q '^Inst libgtk-3-0 ' "$scratch/clean-system.txt" || fail "apt would not bring GTK 3 along"
echo "on a clean system apt would install $(grep -c '^Inst ' "$scratch/clean-system.txt") packages"

if [ "$install" != 1 ]; then
  echo "-- not installed on this machine (as root with CI=true, or with HARTMANN_FIT_TEST_INSTALL=1)"
  echo "-- 40-gtk passed"
  exit 0
fi

echo "-- apt-get install of the package on this machine, a run, and its purge"
if [[ "$(dpkg-query -W -f '${db:Status-Abbrev}' hartmann-fit 2>/dev/null || true)" == i* ]]; then
  fail "hartmann-fit is installed on this machine already; remove it first"
fi
# Only packages apt adds can be taken away again: an upgrade or a removal could not be undone.
if grep -E '^(Remv |Inst [^ ]+ \[)' "$scratch/this-system.txt"; then
  fail "apt would upgrade or remove packages of this machine (above); not installing"
fi
installed_packages() {
  dpkg-query -W -f '${binary:Package} ${Version} ${db:Status-Abbrev}\n' | sort
}
installed_packages >"$scratch/packages-before.txt"
remove_installed() {
  # The package and whatever apt brought along for it; the machine is left as it was.
  installed_packages | comm -13 "$scratch/packages-before.txt" - | cut -d' ' -f1 \
    >"$scratch/packages-added.txt"
  if [ -s "$scratch/packages-added.txt" ]; then
    # shellcheck disable=SC2046
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive timeout 300 apt-get remove --purge -y -q \
      $(cat "$scratch/packages-added.txt") </dev/null >/dev/null
  fi
}
trap 'remove_installed; rm -rf "$scratch"' EXIT
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive timeout 600 apt-get install -y -q \
  --no-install-recommends "$(realpath "$deb")" </dev/null
example=/usr/share/doc/hartmann-fit/examples/n-bk7.csv
[ -f "$example" ] || fail "the installed package has no $example"
expected=$(python3 tests/reference/hartmann_reference.py "$example" 3)
actual=$(printf '%s\n\n\n' "$example" | timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY \
  hartmann-fit 2>/dev/null)
[ "$actual" = "$expected" ] || fail "the installed program prints other lines than expected"
[ "$(command -v hartmann-fit)" = /usr/bin/hartmann-fit ] || fail "hartmann-fit is not /usr/bin's"
help=$(timeout 60 hartmann-fit --help)
grep -qF "erklärt /usr/share/doc/hartmann-fit/report.md.gz." <<<"$help" ||
  fail "the installed --help does not name /usr/share/doc/hartmann-fit/report.md.gz: $help"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings hartmann-fit >/dev/null 2>"$scratch/man-warnings.txt"
if [ -s "$scratch/man-warnings.txt" ]; then cat "$scratch/man-warnings.txt"; fail "man warns"; fi
desktop_checks /usr/share/applications/hartmann-fit.desktop "$here/$build/package-installed"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive timeout 300 apt-get remove --purge -y -q \
  hartmann-fit </dev/null
for path in /usr/bin/hartmann-fit /usr/lib/hartmann-fit /usr/share/doc/hartmann-fit \
  /usr/share/man/man1/hartmann-fit.1.gz /usr/share/applications/hartmann-fit.desktop \
  /usr/share/applications/hartmann-fit-report.desktop \
  /usr/share/icons/hicolor/scalable/apps/hartmann-fit.svg; do
  [ ! -e "$path" ] || fail "$path is left after the removal"
done
remove_installed
installed_packages >"$scratch/packages-after.txt"
if ! diff "$scratch/packages-before.txt" "$scratch/packages-after.txt"; then
  fail "the machine's packages differ from before the installation (above)"
fi
echo "the machine has the same $(wc -l <"$scratch/packages-after.txt") packages as before"
echo "-- 40-gtk passed"
