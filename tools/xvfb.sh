# Sourced by the scripts that drive the desktop programs on a virtual X server.
#
# xvfb_start DIR: starts Xvfb on a display of its own choosing (1280x1024,
# 24 bits, no TCP), with its log in DIR/xvfb.log; sets xvfb_pid, exports
# DISPLAY, and fails when no display came up within 10 s. The caller kills
# xvfb_pid when it is done.
xvfb_start() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$1/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break  # it ended: no display will come
    sleep 0.1
  done
  [ -s "$1/display" ] || return 1
  DISPLAY=:$(head -n 1 "$1/display")
  export DISPLAY
}
