#!/usr/bin/env bash
# A managed link game between qvgame and the program in a real window: qvgame hosts a
# one-inning game over TCP/IP on loopback with its team managed by its test manager, which
# turns the program's manager mode on; the program under Xvfb joins through its link screens
# (xdotool at the centres of the built layouts' nodes). In the program's first manager's menu
# its person presses Esc: the pause menu opens over the menu (its rows traced: Down moves to
# the second item), Esc closes it, and a chat line typed on the menu's chat line reaches
# qvgame. qvgame's person does the same in its third menu without a display, and the window
# shows its line. START is clicked at every menu; both machines play the game to its end
# with no disagreement at any pitch and no lost link. Shots of the menus and the pause land
# in SHOTS.
# qvgame's seed fixes the seed words, not the ticks the clicks land on: a loaded machine
# plays another game, which can go on inning by inning. A game still going
# QV_MANAGED_QUIT_SECONDS (1000) after the first menu is left as a person who has seen enough
# of it leaves it: at the next menu the pause menu's Quit and Yes end it. Both machines then
# end the game given up, with no lost link: the program goes back to its main menu and
# qvgame says the other machine gave the game up (its status 5).
#
#   qvgamemanaged.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
export QV_ROAD_RATE=${QV_ROAD_RATE:-1000}
export QV_TRACE_PAUSE_ROWS=1 QV_TRACE_PLAY=1
begin qvgamemanaged "$@"
hpid=""
trap '[ -n "$hpid" ] && kill "$hpid" 2>/dev/null && wait "$hpid" 2>/dev/null; finish' EXIT

qvline="Hold on - 2 outs, 3 balls!"
myline="Sure, take 5 (or 10)."
mkdir -p "$work/hostlog"
hostqvgame --team BRJ --innings 1 --seed 5 --rate "${QV_PEER_RATE:-1000}" --ticks 2000000 \
  --give-up 1500 --trace "$shots/host-trace.txt" --log "$work/hostlog" --manage BRJ --bot 5 \
  --hold-menu 3 300 --menu-chat "$qvline"
joinqvgame
sleep 3
shot qvgamemanaged_setup
click znetwork network.fel FORWARD
screen 6 60
sleep 2
shot qvgamemanaged_controllers
click zcontrol exhcontr.fel FORWARD

overlay() {
  local xy
  xy=$(cd "$install" && "$bin/roadshot" centre zemanage.big emanager.fel "$1") ||
    fail "no overlay widget $1"
  clickat $xy
}
menus=0 page=""
nextmenu() {
  local n
  for _ in $(seq $(($1 * 10))); do
    n=$(grep -c "^\[EMANAGER\] menu " "$log")
    if [ "$n" -gt "$menus" ]; then
      menus=$n
      page=$(grep "^\[EMANAGER\] menu " "$log" | tail -n 1 | cut -d' ' -f4)
      sleep 0.5
      return 0
    fi
    if grep -q "^\[FE\] screen 64\$" "$log"; then
      page=""
      return 0
    fi
    kill -0 "$gpid" 2>/dev/null || fail "the program ended waiting for the manager's menu $((menus + 1))"
    grep -q "was lost" "$log" && fail "the program lost the link after menu $menus: $(grep -v '^\[MOVIE\]' "$work/host.out" | tail -n 3)"
    sleep 0.1
  done
  fail "waited $1 s for the manager's menu $((menus + 1))"
}
start() {
  if [ "$page" = offence ]; then overlay OFFSTART; else overlay DEFSTART; fi
  cp "$log" "$shots/game.log"
  cp "$work/host.out" "$shots/host.out"
}

nextmenu 300
[ -n "$page" ] || fail "the game ended before its first menu"
shot qvgamemanaged_menu
# The pause over the manager's menu: Esc, Down to its second item, Esc.
rows=$(grep -c "^\[PAUSE\] row " "$log")
xdotool key Escape
sleep 1
shot qvgamemanaged_paused
xdotool key Down
for _ in $(seq 100); do
  [ "$(grep -c "^\[PAUSE\] row " "$log")" -gt "$rows" ] && break
  sleep 0.1
done
[ "$(grep -c "^\[PAUSE\] row " "$log")" -gt "$rows" ] || fail "Esc in the manager's menu opened no pause menu"
sleep 0.5
shot qvgamemanaged_paused_down
xdotool key Escape
sleep 1
shot qvgamemanaged_resumed
# The menu's chat line.
if [ "$page" = offence ]; then overlay OFFCHATBUTTON; else overlay DEFCHATBUTTON; fi
xdotool type --delay 30 "$myline"
xdotool key Return
waitfor "qvgame: manager chat REMOTE: $myline" 30 "$work/host.out"
shot qvgamemanaged_chat
start

# Unloaded, a menu comes every 15 seconds or so (a game into its second inning ended after 47
# menus in 12 minutes); beside three busy loops a core a menu took 45 seconds. The menu after
# the quit time is waited for 10 minutes at most.
quitat=$((SECONDS + ${QV_MANAGED_QUIT_SECONDS:-1000}))
gameend=$((quitat + 600))
quit=0
while :; do
  nextmenu $((gameend > SECONDS ? gameend - SECONDS : 1))
  [ -z "$page" ] && break
  if [ "$menus" = 3 ]; then
    # qvgame's person pauses here and then says his line, which the window shows.
    waitfor "qvgame: manager chat LOCAL: $qvline" 120 "$work/host.out"
    sleep 0.5
    shot qvgamemanaged_heard
  elif [ "$menus" -gt 3 ] && [ "$SECONDS" -ge "$quitat" ]; then
    echo "qvgamemanaged: menu $menus at ${SECONDS}s, the game still going; quit by the pause menu"
    quitgame
    quit=1
    break
  fi
  start
done
echo "qvgamemanaged: $menus menus"
for _ in $(seq 300); do
  grep -q "^Final after \|disagree\|was lost\|gave the game up" "$work/host.out" && break
  kill -0 "$hpid" 2>/dev/null || break
  sleep 1
done
cp "$work/host.out" "$shots/host.out"
cp "$log" "$shots/game.log"
grep -q "disagree" "$work/host.out" && fail "the two games parted: $(grep disagree "$work/host.out" | head -n 1)"
grep -q "was lost" "$work/host.out" && fail "qvgame lost the link: $(grep "was lost" "$work/host.out" | head -n 1)"
grep -q "the pause menu opened at game tick" "$work/host.out" || fail "qvgame's person opened no pause menu"
if [ "$quit" = 1 ]; then
  grep -q "^The other machine gave the game up after " "$work/host.out" ||
    fail "qvgame did not end the game the program quit: $(tail -n 3 "$work/host.out")"
  # The program quit its game at once, with nothing left to wait for: back to its main
  # menu, no notice over it (the main menu as at the start but for where the pointer stands;
  # shot again after a move of the pointer where the shot met the attract sequence, which
  # comes three seconds after the last input at this timer rate).
  screen 2 120 2
  for _ in 1 2 3; do
    shot qvgamemanaged_mainmenu
    "$bin/roadshot" compare "$shots/qvgamemanaged_mainmenu.png" "$goldens/fe_road_mainmenu.png" \
      0.002 && break
    xdotool mousemove_relative -- 1 0
    sleep 1
  done
  qvgameleaves 120 5 "the game was given up"
  grep -q "was lost" "$log" && fail "the program lost the link: $(grep "was lost" "$log" | head -n 1)"
  "$bin/roadshot" compare "$shots/qvgamemanaged_mainmenu.png" "$goldens/fe_road_mainmenu.png" 0.002 ||
    fail "the main menu after the quit is not the main menu"
  echo "qvgamemanaged: quit; $(grep "^The other machine gave the game up" "$work/host.out")"
  exit 0
fi
grep -q "^Final after " "$work/host.out" || fail "qvgame did not finish the game: $(tail -n 3 "$work/host.out")"
# qvgame has printed its final and waits for the program's (up to five minutes): the program
# may still be playing the last play, its fielders' leaving and its celebration, at most some
# 5000 game ticks, which a loaded machine draws slowly.
screen 64 330
shot qvgamemanaged_boxscore
qvgameleaves 360 0 "the final"
echo "qvgamemanaged: $(grep "^Final after " "$work/host.out")"
exit 0
