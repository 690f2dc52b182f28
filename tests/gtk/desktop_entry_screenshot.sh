#!/usr/bin/env bash
# A screenshot of GTK's "open with" dialog for CSV files on a virtual X server, listing the
# installed programs that open them with their icons (the installed hartmann-fit among them):
#   tests/gtk/desktop_entry_screenshot.sh BUILD/tests/gtk/hartmann_fit_app_chooser OUT.png [LANGUAGE]
# LANGUAGE (e.g. de) picks the names the desktop entry gives in that language.
set -euo pipefail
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

for _ in $(seq 1 30); do
  display=$((RANDOM % 900 + 100))
  [ -e "/tmp/.X${display}-lock" ] && continue
  Xvfb ":$display" -screen 0 800x600x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -S "/tmp/.X11-unix/X$display" ] && kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "desktop_entry_screenshot.sh: no X server" >&2; exit 1; }

mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
setsid env -i PATH="$PATH" DISPLAY=":$display" HOME="$scratch/home" \
  XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_DIRS=/usr/local/share:/usr/share \
  LC_ALL=C.UTF-8 LANGUAGE="$language" GTK_USE_PORTAL=0 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" \
  "$chooser" text/csv </dev/null >"$scratch/dialog.log" 2>&1 &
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
