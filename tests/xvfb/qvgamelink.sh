#!/usr/bin/env bash
# A link game between qvgame and the program in a real window: qvgame hosts a one-inning
# game over TCP/IP on loopback, the program under Xvfb joins it through its link screens
# (driven by xdotool at the centres of the built layouts' nodes), hands its controller to the
# computer on the controller screen, and both play the game to its end: qvgame prints the
# box score (no desync, no lost link) and the program shows its box score screen. Mid-game
# the program's player pauses it (Esc), chooses Chat and says a line, qvgame's says one back,
# and the player leaves the chat and the menu: qvgame, without a display, holds and resumes
# its game at the same tick as the window and hears the line. Shots of
# the set-up, the controller screen and the game land in SHOTS. The two timers run at 1000
# ticks a second unless QV_ROAD_RATE (the program's) or QV_PEER_RATE (qvgame's) say otherwise:
# at 100, the program's own rate, the program builds its frames no faster than it plays them.
# At 1000 the main menu's attract sequence comes three seconds after its last input, and a
# click it has met is made again (frommenu).
#
#   qvgamelink.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
export QV_ROAD_RATE=${QV_ROAD_RATE:-1000}
begin qvgamelink "$@"
hpid=""
trap '[ -n "$hpid" ] && kill "$hpid" 2>/dev/null && wait "$hpid" 2>/dev/null; finish' EXIT

# qvgame's person says a line once the chat page is open.
echo "0 chat hello from qvgame" >"$work/host.script"
# qvgame's give-up time bounds the whole game.
hostqvgame --team BRJ --innings 1 --seed 5 --rate "${QV_PEER_RATE:-1000}" --ticks 2000000 \
  --give-up 1500 --trace "$shots/host-trace.txt" --script "$work/host.script"
joinqvgame
sleep 3
shot qvgamelink_setup
click znetwork network.fel FORWARD
screen 6 60
sleep 2
# The joiner's controller stands on the visitors: its mode button hands it to the computer.
click zcontrol exhcontr.fel JOY1LMODE
sleep 1
shot qvgamelink_controllers
click zcontrol exhcontr.fel FORWARD
sleep 10
shot qvgamelink_game
# The pause: Esc (at the next pitch's end in a link game), down twice from Instant Replay to
# Chat, Enter; a line typed and sent; Esc leaves the chat, Esc the menu.
# A tap is xdotool's shortest press, and a moment after it: the pause menu of a link game
# counts a held key's repeat in the link's ticks, which at the raised timer rate come several
# times faster than a person's.
tap() {
  xdotool key "$1"
  sleep 0.5
}
# The menu offers Instant Replay once a play has been recorded, and Chat is the third item
# then: the pause waits until the game is well past its first pitch (the seeded game's, by
# tick 6400 of qvgame's trace), however slowly a loaded machine or the program's own timer
# rate brought it there.
for _ in $(seq 6000); do
  awk '$1 == "tick" && $2 >= 6400 { found = 1 } END { exit !found }' "$shots/host-trace.txt" 2>/dev/null && break
  kill -0 "$hpid" 2>/dev/null || fail "qvgame ended before the pause: $(tail -n 5 "$work/host.out")"
  sleep 0.1
done
tap Escape
waitfor "qvgame: the pause menu opened at game tick" 60 "$work/host.out"
sleep 1
shot qvgamelink_paused
tap Down
tap Down
tap Return
sleep 1
xdotool type --delay 30 "hello from the window"
xdotool key Return
waitfor "qvgame: chat REMOTE: hello from the window" 30 "$work/host.out"
waitfor "qvgame: chat LOCAL: hello from qvgame" 30 "$work/host.out"
sleep 1
shot qvgamelink_chat
tap Escape
tap Escape
waitfor "qvgame: the pause menu closed" 30 "$work/host.out"
# The whole game: bounded by qvgame's give-up time.
for _ in $(seq 1500); do
  grep -q "^Final after \|disagree\|was lost" "$work/host.out" && break
  kill -0 "$hpid" 2>/dev/null || break
  sleep 1
done
cp "$work/host.out" "$shots/host.out"
grep -q "disagree" "$work/host.out" && fail "the two games parted: $(grep disagree "$work/host.out" | head -n 1)"
grep -q "was lost" "$work/host.out" && fail "qvgame lost the link: $(grep "was lost" "$work/host.out" | head -n 1)"
grep -q "^Final after " "$work/host.out" || fail "qvgame did not finish the game: $(tail -n 3 "$work/host.out")"
screen 64 120
shot qvgamelink_boxscore
# qvgame leaves once both machines have reached the final, with its own status 0.
qvgameleaves 120 0 "the final"
echo "qvgamelink: $(grep "^Final after " "$work/host.out")"
exit 0
