#!/usr/bin/env bash
# Runs one Windows program under wine: CTest's emulator for the cross build. The wine session
# (prefix, X server, wineserver) comes from tests/wine/wine-session.sh.
#
# Now and then wine hangs at a program's start before any of its code runs. The test programs
# write their first line at once, so a program that has written nothing within the start-up
# time is ended and started once more (this is said on standard error); a program that
# started is never run again, whatever its outcome.
set -uo pipefail
if [ -z "${HARTMANN_FIT_WINE_SESSION:-}" ]; then
  echo "wine-run.sh: no wine session; run the tests as tests/wine/wine-session.sh ctest ..." >&2
  exit 1
fi
startup_seconds=${HARTMANN_FIT_WINE_STARTUP_SECONDS:-30}

pid=""
end_program() {
  if [ -n "$pid" ]; then
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  pid=""
}
trap 'end_program; exit 143' TERM INT

# Runs the program with its output through a pipe and gives its exit status; sets timed_out
# when nothing came within the start-up time.
timed_out=""
exec 4<&0
run_once() {
  local pipe
  pipe=$(mktemp -u "${TMPDIR:-/tmp}/hartmann-fit-wine-run.XXXXXX")
  mkfifo "$pipe" || return 1
  # A session of its own, so that a hung start can be ended with all that wine started for it.
  setsid wine "$@" <&4 >"$pipe" &
  pid=$!
  exec 3<"$pipe"
  rm -f "$pipe"
  local first=""
  IFS= read -r -N 1 -t "$startup_seconds" first <&3
  if [ $? -gt 128 ]; then
    exec 3<&-
    end_program
    timed_out=yes
    return 1
  fi
  printf '%s' "$first"
  cat <&3
  exec 3<&-
  local status=0
  wait "$pid" || status=$?
  pid=""
  return "$status"
}

run_once "$@"
status=$?
if [ -n "$timed_out" ]; then
  echo "wine-run.sh: $1 wrote nothing within ${startup_seconds} s of its start;" \
    "starting it once more" >&2
  run_once "$@"
  status=$?
fi
exit "$status"
