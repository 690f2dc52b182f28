#!/usr/bin/env bash
# Opens a CSV file with the installed desktop entry, as a desktop's "open with" does, on a
# virtual X server: GIO runs the entry's Exec line (hartmann-fit %f) in a terminal (xterm),
# and the program shows its windows there.
#   tests/gtk/open_csv_from_desktop_entry.sh OUT-DIR [ENTRY]
# The program loads the file at once, without its file dialog: the box "Ergebnis" appears,
# and after it the ten lines in the terminal. Screenshots go to OUT-DIR. ENTRY is the desktop
# entry, the installed one unless given (an unpacked package's: its program first on PATH,
# its data folder in HARTMANN_FIT_XDG_DATA_DIRS).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/scratch_desktop.sh"
out=$1
entry=${2:-/usr/share/applications/hartmann-fit.desktop}
mkdir -p "$out"
scratch=$(mktemp -d)
xvfb_pid=""
# The processes started here: those whose command line names the scratch folder.
started_here() {
  local cmdline words
  for cmdline in /proc/[0-9]*/cmdline; do
    # (2>/dev/null first: a process that ended meanwhile leaves no file to redirect from.)
    words=$(tr '\0' ' ' 2>/dev/null <"$cmdline") || continue
    if [[ "$words" == *"$scratch"* ]]; then
      cmdline=${cmdline#/proc/}
      echo "${cmdline%/cmdline}"
    fi
  done
}
cleanup() {
  set +e
  # The terminal and the program in it end with the X server they draw on.
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  for _ in $(seq 1 50); do
    [ -z "$(started_here)" ] && break
    sleep 0.1
  done
  for pid in $(started_here); do kill "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "open_csv_from_desktop_entry.sh: $*" >&2
  DISPLAY=":$display" timeout 20 import -window root "$out/open-csv-failed.png" || true
  exit 1
}

if ! start_xvfb 1280x1024x24 /dev/null; then
  echo "open_csv_from_desktop_entry.sh: no X server" >&2
  exit 1
fi

scratch_desktop "$scratch"
# The worked example: the model goes through these four pairs exactly.
printf '200,1.7\n300,1.6\n400,1.5666667\n500,1.55\n' >"$scratch/messung.csv"
# A desktop starts programs in the home folder.
cd "$scratch/home"
"${desktop_env[@]}" timeout 30 gio launch "$entry" "$scratch/messung.csv" </dev/null \
  >"$scratch/gio.log" 2>&1 ||
  { cat "$scratch/gio.log" >&2; fail "gio could not launch $entry"; }

wait_for() {
  DISPLAY=":$display" timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null |
    head -n 1
}
box=$(wait_for '^Ergebnis$') || true
[ -n "$box" ] || fail "the file opened from the desktop entry shows no box Ergebnis"
sleep 0.5
DISPLAY=":$display" timeout 20 import -window root "$out/open-csv-ergebnis.png"
DISPLAY=":$display" xdotool windowfocus --sync "$box" key Return
sleep 1.5
DISPLAY=":$display" timeout 20 import -window root "$out/open-csv-terminal.png"
echo "the desktop entry opened the CSV file in the program; screenshots in $out"
