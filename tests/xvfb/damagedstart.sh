#!/usr/bin/env bash
# Damaged files of the program's start, in a real window, in turn:
#   flipped  every music stream, the speech bank and every movie with 64 bytes flipped in
#            its middle;
#   cut      the same files cut to half.
# The damaged streams are named on the program's output and skipped: the program reaches its
# main menu, and an exhibition asked for from it is played, the keyboard pitching for the home
# side (its plays traced), until the run has seen a dozen plays.
#   frontend every front-end archive with 64 bytes flipped in its middle: the program ends
#            with status 1 through its message box (its text on the output), naming the main
#            menu's archive.
# Shots in SHOTS: each stream run's main menu and its game.
#
#   damagedstart.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin damagedstart "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
export QV_TRACE_PLAY=1

# spoilfolder KEY flip|cut: the run's tree takes a folder of its own for KEY, of spoiled copies
# of the install tree's files.
spoilfolder() {
  local key=$1 how=$2 from to=$gamefolder/$1 f
  from=$(sed -n "s|^$key: ||p" "$gamefolder/install.dat" | tr -d '\r')
  mkdir -p "$to"
  for f in "$from"/*; do
    ln -s "$f" "$to/"
    spoil "$to/$(basename "$f")" "$how"
  done
  sed -i "s|^$key:.*|$key: $to|" "$gamefolder/install.dat"
}

# streams flip|cut: the streams damaged, the main menu reached and a game played.
streams() {
  local how=$1 plays
  gamefolder=$work/$how
  userfolder "$gamefolder"
  spoilfolder MUSICPATH "$how"
  spoilfolder INTROPATH "$how"
  spoilfolder PBYPPATH "$how"
  startprogram
  screen 2 300
  grep -q "^\[stream\] .*MUSICPATH/.*the stream ends there" "$log" ||
    fail "$how: no damaged music stream was named"
  shot "${how}_menu"
  next 3 zgsetup gamsetup.fel EXHIBITION
  next 60 zexhib exhteam.fel FORWARD
  next 6 zlosmode losrmode.fel FORWARD
  click zcontrol exhcontr.fel JOY1CPOS
  click zcontrol exhcontr.fel FORWARD
  # The keyboard pitches for the home side: a tap of S chooses a pitch, the next throws it.
  findwindow
  for _ in $(seq 240); do
    plays=$(grep -c "^\[PLAY\]" "$log")
    [ "$plays" -ge 12 ] && break
    kill -0 "$gpid" 2>/dev/null || fail "$how: the program ended in the game"
    xdotool keydown s sleep 0.05 keyup s
    sleep 0.7
  done
  [ "$plays" -ge 12 ] || { shot "${how}_noplay"; fail "$how: $plays plays in 240 tries"; }
  shot "${how}_game"
  kill "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=""
  echo "damagedstart: $how: the damaged streams were named, the main menu came and the game played (${SECONDS}s)"
}

streams flip
streams cut

# The front end's archives flipped: the program ends through its message box, whose text
# names the main menu's archive.
gamefolder=$work/frontend
userfolder "$gamefolder"
spoilfolder FRONTENDPATH flip
startprogram
for _ in $(seq 3000); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gpid" 2>/dev/null && fail "frontend: the program still runs after 300 s"
wait "$gpid"
status=$?
gpid=""
[ "$status" -eq 1 ] || fail "frontend: the program ended with status $status"
grep -q "^Quorvane: the main menu's layout gamsetup.fel cannot be loaded from the file" "$log" ||
  fail "frontend: no message box's text"
grep -q "^$gamefolder/FRONTENDPATH/zgsetup.big:\$" "$log" || fail "frontend: the archive is not named"
echo "damagedstart: frontend: the message box named the archive (${SECONDS}s)"
echo "damagedstart: every damaged start went on or was reported (${SECONDS}s)"
