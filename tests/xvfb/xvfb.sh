# Sourced by the window runs: startxvfb LOGFILE starts a 640x480 Xvfb on a display number
# nobody holds, exports DISPLAY and sets xpid; status 1 when none starts.
startxvfb() {
  local n display=""
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || { echo "no free display number"; return 1; }
  Xvfb ":$display" -screen 0 640x480x24 -nolisten tcp >"$1" 2>&1 &
  xpid=$!
  export DISPLAY=":$display"
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb did not start"
  cat "$1"
  return 1
}
