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

freeport() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    grep -qi ":$(printf '%04X' "$p") " /proc/net/tcp /proc/net/tcp6 2>/dev/null || break
  done
  echo "$p"
}

waitfor() {
  for _ in $(seq $(($2 * 10))); do
    grep -q -- "$1" "$3" 2>/dev/null && return 0
    kill -0 "$hpid" 2>/dev/null || fail "qvgame ended waiting for \"$1\": $(tail -n 5 "$work/host.out")"
    sleep 0.1
  done
  fail "waited $2 s for \"$1\" in $3"
}

qvline="Hold on - 2 outs, 3 balls!"
myline="Sure, take 5 (or 10)."
userfolder "$work/host"
sed -i "s|^INTROPATH:.*|INTROPATH: |" "$work/host/install.dat"
mkdir -p "$work/hostlog"
for try in 1 2 3 4 5; do
  port=$(freeport)
  (cd "$work/host" && QV_INSTANCE_TAG=qvgamemanaged$$ exec env -u DISPLAY QV_HEADLESS=1 "$bin/qvgame" \
    --link tcp-host "$port" --team BRJ --innings 1 --seed 5 --rate "${QV_PEER_RATE:-1000}" --ticks 2000000 \
    --give-up 1500 --trace "$shots/host-trace.txt" --log "$work/hostlog" --manage BRJ --bot 5 \
    --hold-menu 3 300 --menu-chat "$qvline" >"$work/host.out" 2>&1) &
  hpid=$!
  for _ in $(seq 600); do
    grep -qi ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp && break
    kill -0 "$hpid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$hpid" 2>/dev/null && break
  wait "$hpid"
  hpid=""
done
[ -n "$hpid" ] || fail "qvgame could not host on any of five ports: $(cat "$work/host.out")"

userfolder "$work/me"
sed -i "s|^INTROPATH:.*|INTROPATH: |" "$work/me/install.dat"
gamefolder=$work/me
startxvfb "$work/xvfb.log" || exit 1
startprogram
screen 2 120
frommenu VXNET 15 30
click zvxnet vxnet.fel IPJOIN
screen 19 30
click zvxnadd vxnadd.fel IPADDRESS
xdotool type --delay 30 127.0.0.1
click zvxnadd vxnadd.fel JOINPORT
xdotool key --delay 30 BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 30 "$port"
sleep 0.3
click zvxnadd vxnadd.fel FORWARD
screen 23 60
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

gameend=$((SECONDS + 1500))
while :; do
  nextmenu $((gameend > SECONDS ? gameend - SECONDS : 1))
  [ -z "$page" ] && break
  if [ "$menus" = 3 ]; then
    # qvgame's person pauses here and then says his line, which the window shows.
    waitfor "qvgame: manager chat LOCAL: $qvline" 120 "$work/host.out"
    sleep 0.5
    shot qvgamemanaged_heard
  fi
  start
done
echo "qvgamemanaged: $menus menus"
for _ in $(seq 300); do
  grep -q "^Final after \|disagree\|was lost" "$work/host.out" && break
  kill -0 "$hpid" 2>/dev/null || break
  sleep 1
done
cp "$work/host.out" "$shots/host.out"
cp "$log" "$shots/game.log"
grep -q "disagree" "$work/host.out" && fail "the two games parted: $(grep disagree "$work/host.out" | head -n 1)"
grep -q "was lost" "$work/host.out" && fail "qvgame lost the link: $(grep "was lost" "$work/host.out" | head -n 1)"
grep -q "^Final after " "$work/host.out" || fail "qvgame did not finish the game: $(tail -n 3 "$work/host.out")"
grep -q "the pause menu opened at game tick" "$work/host.out" || fail "qvgame's person opened no pause menu"
# qvgame has printed its final and waits for the program's (up to five minutes): the program
# may still be playing the last play, its fielders' leaving and its celebration, at most some
# 5000 game ticks, which a loaded machine draws slowly.
screen 64 330
shot qvgamemanaged_boxscore
for _ in $(seq 360); do
  kill -0 "$hpid" 2>/dev/null || break
  sleep 1
done
kill -0 "$hpid" 2>/dev/null && fail "qvgame did not leave after the final"
wait "$hpid"
status=$?
hpid=""
[ "$status" -eq 0 ] || fail "qvgame left with status $status: $(tail -n 3 "$work/host.out")"
echo "qvgamemanaged: $(grep "^Final after " "$work/host.out")"
exit 0
