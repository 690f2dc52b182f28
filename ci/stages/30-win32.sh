#!/usr/bin/env bash
# The Windows program: cross-built with mingw-w64 (preset win64), its unit tests and the
# end-to-end test of its dialogs run under wine in a wine session of their own.
set -euo pipefail
cd "$(dirname "$0")/../.."

started=$(date +%s)
timeout 300 cmake --preset win64
timeout 900 cmake --build --preset win64
# The session script cleans up wine and the X server however the tests end. Now and then a
# wine program hangs at its start before any of its code runs: wine-run.sh and the dialog
# test start such a program once more themselves; a test that fails is not run again.
timeout 900 tests/wine/wine-session.sh \
  ctest --preset win64 --output-junit "$PWD/build/win64/ctest-junit.xml" </dev/null
echo "win32 stage: $(($(date +%s) - started)) s; screenshots in build/win64/win32-e2e/"
