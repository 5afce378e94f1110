#!/usr/bin/env bash
# The exhibition road in a real window: the program under Xvfb, driven by xdotool at the
# centres of the built layouts' nodes, each screen waited for (bounded) on its "[FE] screen N"
# line and captured with xwd. The shots land in SHOTS (PNG, with contact.png of them all)
# and the ones the null presenter has goldens of are set against them.
#
#   road.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "road: $tool is not installed; skipped"; exit 77; }
done
bin=$(realpath "$1") install=$(realpath "$2") shots=$3 goldens=$(realpath "$4")
[ -r "$install/install.dat" ] || { echo "road: no install tree at $install; skipped"; exit 77; }

mkdir -p "$shots" && shots=$(realpath "$shots")
rm -f "$shots"/*.png
work=$(mktemp -d /tmp/qvroad.XXXXXX)
log=$work/game.log
xpid="" gpid=""
finish() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null && wait "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "road: $*"
  echo "---- the program's log"
  tail -n 40 "$log"
  exit 1
}

source "$(dirname "$0")/xvfb.sh"
startxvfb "$work/xvfb.log" || exit 1

# The timer runs ten times faster, which hastens the menus' waits; the game keeps its own
# pace of 60 ticks a second whatever the timer's rate, so the one-inning game still takes
# some seven minutes. The single-instance lock is this run's own.
(cd "$install" && QV_TIMER_RATE=${QV_ROAD_RATE:-1000} QV_INSTANCE_TAG="road${DISPLAY#:}" QV_NO_MSGBOX=1 \
  SDL_AUDIODRIVER=dummy exec "$bin/quorvane" >"$log" 2>&1) &
gpid=$!

# Waits up to $2 seconds for the $3-th "[FE] screen $1" line (the first by default).
screen() {
  local want=$1 limit=$2 nth=${3:-1}
  for _ in $(seq $((limit * 10))); do
    [ "$(grep -c "^\[FE\] screen $want\$" "$log")" -ge "$nth" ] && { sleep 1.5; return 0; }
    kill -0 "$gpid" 2>/dev/null || fail "the program ended waiting for screen $want"
    sleep 0.1
  done
  fail "waited $limit s for screen $want"
}

# The program's shown window (the start-up may make and drop windows of its own first).
window=""
findwindow() {
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$gpid" 2>/dev/null | tail -n 1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  fail "no window"
}

# A node's centre from its screen's built layout. The screen is the layouts' 640x480, so the
# full-screen window shows the frames unscaled and its mouse positions are the layouts'.
click() {
  local archive=$1 layout=$2 node=$3 xy
  xy=$(cd "$install" && "$bin/roadshot" centre "$archive" "$layout" "$node") || fail "no node $node in $layout"
  findwindow
  set -- $xy
  # A step beside the centre first: the program sees a movement onto the node even where
  # the pointer already stood there.
  xdotool mousemove --window "$window" $(($1 + 1)) "$2"
  sleep 0.1
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.4
}

shot() {
  findwindow
  xwd -silent -id "$window" -out "$work/shot.xwd" || fail "xwd failed for $1"
  "$bin/roadshot" png "$work/shot.xwd" "$shots/$1.png" || fail "no PNG for $1"
}

screen 2 120
shot 01_mainmenu
click zgsetup gamsetup.fel EXHIBITION
screen 3 30
shot 02_teampick
click zexhib exhteam.fel FORWARD
screen 60 30
shot 03_usermode
click zlosmode losrmode.fel PROMODE
click zlosmode losrmode.fel FORWARD
screen 6 30
click zcontrol exhcontr.fel JOY1CPOS
shot 04_controllers
click zcontrol exhcontr.fel PREOPTIONS
screen 53 30
for _ in 1 2 3 4; do click zpreopt preopt.fel LINNINGS; done
shot 05_pregame
click zpreopt preopt.fel FORWARD
screen 6 30 2
click zcontrol exhcontr.fel FORWARD
screen 64 "${QV_ROAD_GAME_SECONDS:-1800}"
shot fe_box_summary
click zboxplyr boxplayr.fel BATTINGBUT
screen 62 30
shot fe_box_batting
click zboxbat boxbat.fel FORWARD
screen 64 30 2
click zboxplyr boxplayr.fel PITCHINGBUT
screen 63 30
shot fe_box_pitching
click zboxptch boxpitch.fel FORWARD
screen 64 30 3
click zboxplyr boxplayr.fel FORWARD
screen 2 60 2
shot 09_mainmenu_again

"$bin/roadshot" sheet "$shots/contact.png" "$shots"/0[1-5]_*.png "$shots"/fe_box_summary.png \
  "$shots"/fe_box_batting.png "$shots"/fe_box_pitching.png "$shots"/09_*.png || fail "no contact sheet"

# The box scores show this game's figures where the goldens show a seeded season's, so the
# pictures are held to a share of differing pixels rather than to equality: the frames,
# backdrops, logos and buttons must be where the null presenter puts them. The limits sit a
# little above the shares measured (0.084, 0.124, 0.099); the batting shot against the
# pitching golden differs by 0.155, and a menu against a box score by some 0.4.
status=0
for check in fe_box_summary:0.12 fe_box_batting:0.145 fe_box_pitching:0.13; do
  name=${check%%:*}
  printf 'road: %s: ' "$name"
  "$bin/roadshot" compare "$shots/$name.png" "$goldens/$name.png" "${QV_ROAD_LIMIT:-${check#*:}}" || status=1
done
grep -q "^\[FE\] screen 64\$" "$log" || status=1
echo "road: shots in $shots (contact.png)"
exit $status
