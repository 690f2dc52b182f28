#!/usr/bin/env bash
# A screenshot of GTK's "open with" dialog for CSV files on a virtual X server, listing the
# installed programs that open them with their icons (the installed hartmann-fit among them):
#   tests/gtk/desktop_entry_screenshot.sh BUILD/tests/gtk/hartmann_fit_app_chooser OUT.png [LANGUAGE]
# LANGUAGE (e.g. de) picks the names the desktop entry gives in that language.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/scratch_desktop.sh"
chooser=$(realpath "$1")
out=$2
language=${3:-}
scratch=$(mktemp -d)
xvfb_pid=""
dialog_pid=""
cleanup() {
  set +e
  if [ -n "$dialog_pid" ]; then kill -- "-$dialog_pid" 2>/dev/null; wait "$dialog_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

if ! start_xvfb 800x600x24 /dev/null; then
  echo "desktop_entry_screenshot.sh: no X server" >&2
  exit 1
fi

scratch_desktop "$scratch"
setsid "${desktop_env[@]}" LANGUAGE="$language" "$chooser" text/csv </dev/null \
  >"$scratch/dialog.log" 2>&1 &
dialog_pid=$!
if ! DISPLAY=":$display" timeout 30 xdotool search --sync --onlyvisible --name '^Open with$' \
  >/dev/null; then
  cat "$scratch/dialog.log" >&2
  echo "desktop_entry_screenshot.sh: the dialog did not appear" >&2
  exit 1
fi
sleep 1.5
DISPLAY=":$display" timeout 30 import -window root "$out"
echo "screenshot: $out"
