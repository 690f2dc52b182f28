#!/usr/bin/env bash
# Screenshots of the Windows installer and the installed program with their icon, on wine's
# shell desktop (a desktop with icons and a taskbar, drawn inside one X window):
#   tests/wine/wine-session.sh tests/e2e/win32/icon_screenshots.sh INSTALLER OUT-DIR
# installer.png: the installer's first page, its icon in the title bar;
# desktop.png: the desktop after the installation, with the program's shortcut and its icon.
set -euo pipefail
installer=$(realpath "$1")
out=$2
mkdir -p "$out"
rm -f "$out/installer.png" "$out/desktop.png"
[ -n "${HARTMANN_FIT_WINE_SESSION:-}" ] || { echo "run inside tests/wine/wine-session.sh" >&2; exit 1; }
# Menu entries of the installation stay inside the prefix.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
desktop_pid=""
end_desktop() {
  if [ -n "$desktop_pid" ]; then kill -- "-$desktop_pid" 2>/dev/null || true; fi
  desktop_pid=""
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  timeout 20 wineserver -w >/dev/null 2>&1 || true
}
trap end_desktop EXIT

# Opens a shell desktop of 1000x700, with a program on it when one is named, and
# photographs the screen (xdotool sees only the desktop's own window: once it is there, 5 s
# for the program to draw).
shoot() {
  local name=$1
  shift
  setsid wine explorer /desktop=shell,1000x700 "$@" </dev/null >/dev/null 2>&1 &
  desktop_pid=$!
  timeout 30 xdotool search --sync --onlyvisible --name ' - Wine desktop$' >/dev/null
  sleep 5
  import -window root -crop 1000x700+0+0 "$out/$name.png"
  end_desktop
}

shoot installer "Z:${installer//\//\\}"
timeout 300 wine "$installer" /S </dev/null >/dev/null 2>&1
desk="$WINEPREFIX/drive_c/users/Public/Desktop"
mkdir -p "$desk"
cp "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/hartmann-fit/hartmann-fit.lnk" "$desk/"
shoot desktop
for name in installer desktop; do
  [ -s "$out/$name.png" ] || { echo "icon_screenshots.sh: no $name.png" >&2; exit 1; }
done
echo "screenshots: $out/installer.png $out/desktop.png"
