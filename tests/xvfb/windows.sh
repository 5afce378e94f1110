#!/usr/bin/env bash
# The program and a drawn game of the game tool qvgame each open a window on a display that
# answers: a copy of the program started in the install tree, and qvgame playing a game
# drawn frame by frame (--frame-ticks), each waited for until a window of its own shows (a
# loaded machine or a sanitizer build may take minutes to get there), then ended. The
# window runs of make road take longer; this one is short enough for every test run.
#
#   windows.sh BIN INSTALL
#
# Status 77 (skipped) only when Xvfb or xdotool is missing.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
name=windows
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is not installed; skipped"; exit 77; }
done
bin=$(realpath "$1") install=$(realpath "$2")
[ -r "$install/install.dat" ] || { echo "$name: no install tree at $install (build the data set)"; exit 1; }
work=$(mktemp -d "/tmp/qv$name.XXXXXX")
xpid="" gpid=""
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
# The copies run in a folder of their own, which keeps what they write out of the tree
# (other tests read it meanwhile).
userfolder "$work/game"
# What the tests' environment may hold to run without a screen is left out: these runs
# must reach the display.
unset QV_HEADLESS SDL_VIDEODRIVER WAYLAND_DISPLAY

# opens WHAT COMMAND...: starts COMMAND in that folder and waits (up to five minutes)
# for a shown window of its process; fails when it ends first or none shows.
opens() {
  local what=$1 window=""
  shift
  log=$work/$what.log
  (cd "$work/game" && QV_INSTANCE_TAG="$name$what${DISPLAY#:}" QV_NO_MSGBOX=1 \
    SDL_AUDIODRIVER=dummy exec "$@" >"$log" 2>&1) &
  gpid=$!
  local deadline=$((SECONDS + 300))
  while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.2
    window=$(xdotool search --onlyvisible --pid "$gpid" 2>/dev/null | tail -n 1)
    [ -n "$window" ] || kill -0 "$gpid" 2>/dev/null || fail "$what ended without opening a window"
  done
  [ -n "$window" ] || fail "$what opened no window in five minutes"
  echo "$name: $what opened its window at ${SECONDS}s"
  kill "$gpid" 2>/dev/null
  deadline=$((SECONDS + 60))
  while kill -0 "$gpid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  kill -KILL "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=""
}

opens quorvane "$bin/quorvane"
opens qvgame "$bin/qvgame" CPH VMB --seed 7 --ticks 999999 --frame-ticks 1
