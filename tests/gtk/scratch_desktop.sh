# Sourced by the GTK test scripts:
#   scratch_desktop SCRATCH
# makes a home and a runtime folder in SCRATCH and sets desktop_env, the command that runs a
# program as a desktop session would on the X server at :$display, with nothing of the
# caller's environment: no D-Bus, no portals, settings kept in memory. The programs are those
# on the caller's PATH; HARTMANN_FIT_XDG_DATA_DIRS, when set, names the data folders (desktop
# entries, icons) instead of the installed ones, e.g. those of an unpacked package first.
scratch_desktop() {
  local scratch=$1
  mkdir -p "$scratch/home" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  desktop_env=(env -i PATH="$PATH" DISPLAY=":$display" HOME="$scratch/home"
    XDG_RUNTIME_DIR="$scratch/runtime"
    XDG_DATA_DIRS="${HARTMANN_FIT_XDG_DATA_DIRS:-/usr/local/share:/usr/share}" LC_ALL=C.UTF-8
    GTK_USE_PORTAL=0 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus")
}
