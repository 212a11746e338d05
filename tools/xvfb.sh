# Sourced by the scripts that drive the desktop programs on a virtual X server.
#
# xvfb_start DIR: starts Xvfb on a display of its own choosing (1920x1600,
# 24 bits, no TCP), with its log in DIR/xvfb.log; sets xvfb_pid, exports
# DISPLAY, and fails when no display answered within three tries of 10 s.
# The caller kills xvfb_pid when it is done.
#
# A display counts as up only once a client has connected to it and found
# the screen's size: the number Xvfb writes can name a display that a client
# then fails to open (the server ended, or the client reached another
# server). Such a server is ended and a new one started on a display of its
# own choosing.
#
# xvfb_report: one line on the server (alive or not, its display) and the
# end of its log, for a test's failure message.
xvfb_width=1920 xvfb_height=1600
xvfb_answers() {  # DISPLAY -> status 0 when a client can open it
  if command -v xdotool >/dev/null; then
    # and it is ours: the size it was started with
    [ "$(DISPLAY=$1 timeout 5 xdotool getdisplaygeometry 2>/dev/null)" = "$xvfb_width $xvfb_height" ]
  elif command -v xdpyinfo >/dev/null; then
    DISPLAY=$1 timeout 5 xdpyinfo >/dev/null 2>&1
  else
    return 0  # nothing to ask with: trust the number
  fi
}
xvfb_start() {
  local try _
  xvfb_dir=$1
  for try in 1 2 3; do
    rm -f "$1/display"
    Xvfb -displayfd 3 -screen 0 "${xvfb_width}x${xvfb_height}x24" -nolisten tcp 3>"$1/display" 2>>"$1/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -s "$1/display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break  # it ended: no display will come
      sleep 0.1
    done
    if [ -s "$1/display" ] && xvfb_answers ":$(head -n 1 "$1/display")"; then
      DISPLAY=:$(head -n 1 "$1/display")
      export DISPLAY
      # The programs must talk to this server: not to a compositor of the
      # caller's, nor with a cookie meant for another server.
      export GDK_BACKEND=x11
      unset WAYLAND_DISPLAY XAUTHORITY
      return 0
    fi
    echo "xvfb_start: try $try: no display answered (display file: '$(head -c 20 "$1/display" 2>/dev/null)')" \
      >>"$1/xvfb.log"
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  done
  return 1
}
xvfb_report() {
  local state=ended
  [ -n "${xvfb_pid:-}" ] && kill -0 "$xvfb_pid" 2>/dev/null && state=running
  xvfb_answers "${DISPLAY:-}" && state="$state, answering" || state="$state, not answering"
  echo "Xvfb (pid ${xvfb_pid:-none}, DISPLAY=${DISPLAY:-unset}): $state"
  [ -s "${xvfb_dir:-/nonexistent}/xvfb.log" ] && tail -n 8 "$xvfb_dir/xvfb.log"
}
