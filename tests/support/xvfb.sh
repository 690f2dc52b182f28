# Sourced by the test scripts that need an X server of their own:
#   start_xvfb SCREEN LOG    (e.g. start_xvfb 1280x1024x24 /dev/null)
# starts Xvfb on a random free display, as other X servers may run on this machine at the
# same time, and sets display and xvfb_pid; it fails, with xvfb_pid empty, when no server
# came up in 30 tries. The caller ends the server (kill "$xvfb_pid").
start_xvfb() {
  local screen=$1 log=$2
  xvfb_pid=""
  for _ in $(seq 1 30); do
    display=$((RANDOM % 900 + 100))
    [ -e "/tmp/.X${display}-lock" ] && continue
    Xvfb ":$display" -screen 0 "$screen" -nolisten tcp </dev/null >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      [ -S "/tmp/.X11-unix/X$display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -S "/tmp/.X11-unix/X$display" ] && kill -0 "$xvfb_pid" 2>/dev/null; then return 0; fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  return 1
}
