#!/usr/bin/env bash
# Runs one Windows program under wine: CTest's emulator for the cross build. The wine session
# (prefix, X server, wineserver) comes from tests/wine/wine-session.sh.
set -euo pipefail
if [ -z "${HARTMANN_FIT_WINE_SESSION:-}" ]; then
  echo "wine-run.sh: no wine session; run the tests as tests/wine/wine-session.sh ctest ..." >&2
  exit 1
fi
exec wine "$@"
