#!/usr/bin/env bash
# Every way out of the program in a real window ends it cleanly: the main menu's Quit, the
# pause menu's Exit to Desktop in the middle of a game, closing the window in a game (as a
# window manager's close button asks) and a SIGTERM in a game; and the window of the game
# tool qvgame closed in the middle of its game. The screen is 1024x768, so
# the program's full-screen window shows the 640x480 picture scaled by 1.6, and every click
# reaching its screen shows that a click lands where the pointer stands. Each run must end
# with status 0 within a bounded wait, with no run-time or sanitizer report in its log, and
# leave the options file as it was; in the pause menu one press of an arrow moves one row.
# Run it on a sanitizer build's BIN to have AddressSanitizer watch the exits (LeakSanitizer's
# D-Bus finding from SDL's X11 video is suppressed).
#
#   exits.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin exits "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" 1024x768 || exit 1
# The pause menu prints each row a key moves its highlight to.
export QV_TRACE_PAUSE_ROWS=1

# The program's shown window, waited for up to a minute: a loaded machine may take that
# long between dropping the start-up's window and showing the menus' one.
findwindow() {
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --pid "$gpid" 2>/dev/null | tail -n 1)
    [ -n "$window" ] && xdotool getwindowgeometry "$window" >/dev/null 2>&1 && return 0
    kill -0 "$gpid" 2>/dev/null || fail "the program ended looking for its window"
    sleep 0.1
  done
  echo "exits: the program's windows, shown or not: $(xdotool search --pid "$gpid" 2>&1 | tr '\n' ' ')"
  xwininfo -root -tree 2>&1 | head -n 20
  fail "no window"
}

# Clicks the window at x y, the button held for half a second: a sanitizer build on a busy
# machine may take longer than the usual click between two looks at the mouse.
clickat() {
  findwindow
  xdotool mousemove --window "$window" $(($1 + 1)) "$2"
  sleep 0.2
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.4
  xdotool mousedown 1
  sleep 0.5
  xdotool mouseup 1
  sleep 0.6
}

# Clicks a node's centre, the layout's 640x480 point scaled to the 1024x768 window.
click() {
  local xy
  xy=$(cd "$install" && "$bin/roadshot" centre "$1" "$2" "$3") || fail "no node $3 in $2"
  set -- $xy
  clickat $(($1 * 8 / 5)) $(($2 * 8 / 5))
}
options="$install/data/options.bin"
fingerprint() { { cksum <"$options"; } 2>/dev/null || echo none; }
before=$(fingerprint)

# Clicks a node until its screen's line comes (a busy machine may drop a click while the
# screen still slides in): next SCREEN ARCHIVE LAYOUT NODE.
next() {
  local want=$1 n
  shift
  for n in 1 2 3; do
    click "$@"
    for _ in $(seq 100); do
      grep -q "^\[FE\] screen $want\$" "$log" && { arrived "$want"; return 0; }
      sleep 0.1
    done
  done
  fail "no screen $want after three clicks on $3"
}

# From the main menu into an exhibition game, the keyboard on the home side. The game's
# display replaces the menus' window: the game has come when another window of the
# program shows; it is given a few seconds more to reach its first pitch.
intogame() {
  next 3 zgsetup gamsetup.fel EXHIBITION
  next 60 zexhib exhteam.fel FORWARD
  next 6 zlosmode losrmode.fel FORWARD
  click zcontrol exhcontr.fel JOY1CPOS
  findwindow
  local menus=$window w=""
  click zcontrol exhcontr.fel FORWARD
  for _ in $(seq 1200); do
    kill -0 "$gpid" 2>/dev/null || fail "the program ended starting the game"
    w=$(xdotool search --onlyvisible --pid "$gpid" 2>/dev/null | tail -n 1)
    [ -n "$w" ] && [ "$w" != "$menus" ] && break
    sleep 0.1
  done
  [ -n "$w" ] && [ "$w" != "$menus" ] || fail "no game window 120 s after the last click"
  echo "exits: the game's window at ${SECONDS}s"
  sleep "${QV_EXITS_GAME_WAIT:-10}"
  kill -0 "$gpid" 2>/dev/null || fail "the program ended starting the game"
}

press() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
  sleep 0.5
}

# Waits for the program to end and checks how it ended: ended WHAT [STATUS] (0 by default).
ended() {
  local what=$1 want=${2:-0} status
  for _ in $(seq 600); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "$what: still running 60 s later"
  wait "$gpid"
  status=$?
  gpid=""
  [ "$status" -eq "$want" ] || fail "$what: status $status"
  if grep -E -q 'AddressSanitizer|LeakSanitizer|runtime error|double free|corruption' "$log"; then
    fail "$what: a report in the log"
  fi
  [ "$(fingerprint)" = "$before" ] || fail "$what: options.bin changed"
  echo "exits: $what ended cleanly at ${SECONDS}s"
}

startprogram
screen 2 180
quitfrommenu
ended "Quit from the main menu"

startprogram
screen 2 180
intogame
shot exits_ingame
findwindow
# Escape opens the pause menu; how many items it shows depends on the moment of the game,
# but Exit to Desktop is always the last. The pointer sweeps down through the menu and
# past it, which leaves the last row it crossed current, and Enter chooses it; the same
# takes the exit page's last row, Yes.
xdotool mousemove --window "$window" 1010 750
sleep 0.3
press Escape
shot exits_pause
# One press of an arrow moves the highlight one row, however many game ticks the press
# spans (the game runs at four times its pace here, 36 ticks in the press), and so does a
# tap let go before a frame read the keys. The key is held by one xdotool run (starting
# another one on a loaded machine may take longer than the menu's repeat delay).
keyrows() { grep -c '^\[PAUSE\] row ' "$log"; }
onerow() {
  local rows moved
  rows=$(keyrows)
  xdotool keydown "$1" sleep "$2" keyup "$1"
  sleep 0.8
  moved=$(($(keyrows) - rows))
  [ "$moved" -eq 1 ] || fail "one press of $1 for $2 s moved $moved rows"
}
onerow Down 0.15
onerow Up 0.15
onerow Down 0.002
onerow Up 0.002
echo "exits: Down and Up each moved one row of the pause menu, held or tapped"
lastrow() {
  local y
  for y in $(seq 200 8 720); do
    xdotool mousemove --window "$window" 512 "$y"
    sleep 0.15
  done
  sleep 0.5
}
lastrow
shot exits_exitrow
press Return
sleep 1
lastrow
shot exits_exitpage
press Return
ended "Exit to Desktop from the pause menu"

startprogram
screen 2 180
intogame
findwindow
"$bin/roadshot" close "$window" || fail "the window could not be asked to close"
ended "the window closed in a game"

startprogram
screen 2 180
intogame
kill -TERM "$gpid"
ended "SIGTERM in a game"

# The developer's game tool in a window, its whole game drawn frame by frame: its window
# closed in the middle of the game ends the tool as cleanly as the program (status 0); the
# window destroyed under it (as xdotool windowclose does, and the X library then ends the
# process from the display's own thread) ends it at once with status 1 and a line that says
# so, where the game went on drawing into the display that was being taken down.
qvgame() {
  log=$work/qvgame.log
  (cd "$install" && QV_INSTANCE_TAG="exitsqvgame${DISPLAY#:}" SDL_AUDIODRIVER=dummy \
    exec "$bin/qvgame" CPH VMB --seed 7 --ticks 999999 --frame-ticks 1 >"$log" 2>&1) &
  gpid=$!
  findwindow
  sleep "${QV_EXITS_GAME_WAIT:-10}"
  kill -0 "$gpid" 2>/dev/null || fail "qvgame ended before its window was closed"
  findwindow # the game's display, which may have taken the place of the first window
}
qvgame
shot exits_qvgame
"$bin/roadshot" close "$window" || fail "qvgame's window could not be asked to close"
ended "qvgame's window closed in a game"
qvgame
xdotool windowclose "$window" || fail "qvgame's window could not be destroyed"
ended "qvgame's window destroyed in a game" 1
grep -q "the window's display was lost" "$log" || fail "qvgame did not say its display was lost"
