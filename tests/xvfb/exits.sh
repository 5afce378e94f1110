#!/usr/bin/env bash
# Every way out of the program in a real window ends it cleanly: the main menu's Quit, the
# pause menu's Exit to Desktop in the middle of a game, closing the window in a game (as a
# window manager's close button asks) and a SIGTERM in a game. Each run must end with status
# 0 within a bounded wait, with no run-time or sanitizer report in its log, and leave the
# options file as it was. Run it on a sanitizer build's BIN to have AddressSanitizer watch
# the exits (LeakSanitizer's D-Bus finding from SDL's X11 video is suppressed).
#
#   exits.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin exits "$@"
trap finish EXIT
export LSAN_OPTIONS="suppressions=$(realpath "$(dirname "$0")")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
startxvfb "$work/xvfb.log" || exit 1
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

# From the main menu into an exhibition game, the keyboard on the home side.
intogame() {
  next 3 zgsetup gamsetup.fel EXHIBITION
  next 60 zexhib exhteam.fel FORWARD
  next 6 zlosmode losrmode.fel FORWARD
  click zcontrol exhcontr.fel JOY1CPOS
  click zcontrol exhcontr.fel FORWARD
  # The game has come when no screen line follows for a while and the program still runs.
  sleep "${QV_EXITS_GAME_WAIT:-25}"
  kill -0 "$gpid" 2>/dev/null || fail "the program ended starting the game"
}

press() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
  sleep 0.5
}

# Waits for the program to end and checks how it ended.
ended() {
  local what=$1 status
  for _ in $(seq 600); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "$what: still running 60 s later"
  wait "$gpid"
  status=$?
  gpid=""
  [ "$status" -eq 0 ] || fail "$what: status $status"
  if grep -E -q 'AddressSanitizer|LeakSanitizer|runtime error|double free|corruption' "$log"; then
    fail "$what: a report in the log"
  fi
  [ "$(fingerprint)" = "$before" ] || fail "$what: options.bin changed"
  echo "exits: $what ended cleanly at ${SECONDS}s"
}

startprogram
screen 2 180
click zgsetup gamsetup.fel BACK
sleep 1
for _ in 1 2 3; do
  click zgsetup gamsetup.fel SETUPOVERLAY/YESBUTTON
  sleep 3
  kill -0 "$gpid" 2>/dev/null || break
done
ended "Quit from the main menu"

startprogram
screen 2 180
intogame
shot exits_ingame
findwindow
# The pointer out of the menu's way: the keys choose.
xdotool mousemove --window "$window" 630 470
sleep 0.3
press Escape
shot exits_pause
press Up
press Return
press Down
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
