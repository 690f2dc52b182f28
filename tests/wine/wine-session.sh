#!/usr/bin/env bash
# Runs one command inside a wine session of its own, then tears the session down:
#   tests/wine/wine-session.sh ctest --preset win64
# The session is a fresh wine prefix, an X server on a random display (DISPLAY is set before
# the first wine command), a persistent wineserver and a long-lived wine process. Everything
# wine starts during set-up is detached from the caller's pipes: wine's helper processes
# inherit them, and a caller that reads them (CTest, $(...)) would wait for ever.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi

session=$(mktemp -d "${TMPDIR:-/tmp}/hartmann-fit-wine.XXXXXX")
# Wine keeps its server's folder (wine-XXXXXX) in TMPDIR; in the session's, it goes with it.
mkdir "$session/tmp"
export TMPDIR=$session/tmp
export WINEPREFIX=$session/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
keeper_pid=""

cleanup() {
  set +e
  exec 9>&-
  if [ -n "$keeper_pid" ]; then kill "$keeper_pid" 2>/dev/null; fi
  if [ -d "$WINEPREFIX" ]; then
    timeout 20 wineserver -k >/dev/null 2>&1
    timeout 20 wineserver -w >/dev/null 2>&1
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

detached() { "$@" </dev/null >/dev/null 2>&1; }

if ! start_xvfb 1280x1024x24 "$session/xvfb.log"; then
  echo "wine-session.sh: no X server could be started" >&2
  exit 1
fi
export DISPLAY=":$display"

mkdir "$WINEPREFIX"
detached timeout 60 wineserver -p
detached timeout 180 wine wineboot -i
# Without a window manager wine waits about 2 s whenever a window closes; unmanaged windows
# close at once.
detached timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
# A fresh prefix makes the next program wait many seconds after some idle time; a restarted
# wineserver does not.
detached timeout 60 wineserver -k || true
detached timeout 60 wineserver -w || true
detached timeout 60 wineserver -p
# One wine process lives for the whole session, so a program never starts while wine's
# desktop is shutting down after the previous one. It waits on a pipe that only we hold open.
mkfifo "$session/keeper"
wine cmd <"$session/keeper" >/dev/null 2>&1 &
keeper_pid=$!
exec 9>"$session/keeper"
# The first program after the restart brings up wine's services and desktop; let that happen
# here, detached, and not in the first test. A start that hangs is tried again.
warm=""
for _ in 1 2 3; do
  if detached timeout 60 wine cmd /c exit; then
    warm=yes
    break
  fi
done
if [ -z "$warm" ]; then
  echo "wine-session.sh: wine does not start programs" >&2
  exit 1
fi

export HARTMANN_FIT_WINE_SESSION=$session
status=0
"$@" || status=$?
exit "$status"
