#!/usr/bin/env bash
# The Windows program: cross-built with mingw-w64 (preset win64), its unit tests and the
# end-to-end test of its dialogs run under wine in a wine session of their own; then its
# installer and ZIP (cpack), the installer run under wine in another session.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash ci/require-packages.sh 30-win32 core win32 packaging

started=$(date +%s)
timeout 300 cmake --preset win64
timeout 900 cmake --build --preset win64
# The session script cleans up wine and the X server however the tests end. Now and then a
# wine program hangs at its start before any of its code runs: wine-run.sh and the dialog
# test start such a program once more themselves; a test that fails is not run again.
timeout 900 tests/wine/wine-session.sh \
  ctest --preset win64 --output-junit "$PWD/build/win64/ctest-junit.xml" </dev/null

# The installer and the ZIP: installed silently into a fresh wine prefix, started from the
# Start menu, run from cmd, uninstalled; the ZIP's contents.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win64/CMakeCache.txt)
rm -f build/win64/hartmann-fit-*-win64.exe build/win64/hartmann-fit-*-win64.zip
(cd build/win64 && timeout 300 cpack </dev/null)
for file in "hartmann-fit-$version-win64.exe" "hartmann-fit-$version-win64.zip"; do
  [ -f "build/win64/$file" ] || { echo "30-win32: cpack made no $file" >&2; exit 1; }
done
timeout 600 tests/wine/wine-session.sh python3 tests/e2e/win32/installer_e2e.py \
  --installer "build/win64/hartmann-fit-$version-win64.exe" \
  --zip "build/win64/hartmann-fit-$version-win64.zip" --version "$version" \
  --reference tests/reference/hartmann_reference.py \
  --work-dir "$PWD/build/win64/installer-e2e" </dev/null
# The icon where a Windows user sees it: the installer's title bar and the desktop shortcut.
timeout 300 tests/wine/wine-session.sh tests/e2e/win32/icon_screenshots.sh \
  "build/win64/hartmann-fit-$version-win64.exe" "$PWD/build/win64/icon-shots" </dev/null
echo "win32 stage: $(($(date +%s) - started)) s; screenshots in build/win64/win32-e2e/," \
  "build/win64/installer-e2e/ and build/win64/icon-shots/"
