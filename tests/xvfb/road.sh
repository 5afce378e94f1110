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

source "$(dirname "$0")/xvfb.sh"
begin road "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
startprogram

screen 2 120
stillshot 01_mainmenu
click zgsetup gamsetup.fel EXHIBITION
screen 3 30
stillshot 02_teampick
click zexhib exhteam.fel FORWARD
screen 60 30
click zlosmode losrmode.fel PROMODE
stillshot 03_usermode
click zlosmode losrmode.fel FORWARD
screen 6 30
click zcontrol exhcontr.fel JOY1CPOS
shot 04_controllers
click zcontrol exhcontr.fel PREOPTIONS
screen 53 30
for _ in 1 2 3 4; do click zpreopt preopt.fel LINNINGS; done
stillshot 05_pregame
click zpreopt preopt.fel FORWARD
screen 6 30 2
click zcontrol exhcontr.fel FORWARD
# At its own 60 ticks a second an inning of the computer against itself takes some four
# minutes, and a one-inning game left level goes on inning by inning, which its low-scoring
# innings often are (ten and more innings happen); so the game runs at four times its pace
# here (startprogram), as far as the frames drawn allow: a frame runs at most ten ticks, so
# a busy machine gets less. The half hour allowed is some thirty innings at the full raised
# pace; the seconds each screen came at are printed, so a slow run shows where its time went.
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
# little above the shares two runs of Oldmere at Brisco Junction measured (0.080 and 0.083,
# 0.124 and 0.125, 0.096 twice), leaving room for a longer game's fuller line score and
# pitching lines; the batting shot against the pitching golden differs by 0.155, and a menu
# against a box score by some 0.4. The menus before the game are in the states of the
# managed road's goldens, which the null presenter draws with the same clicks: they match.
status=0
for check in 01_mainmenu:fe_road_mainmenu:0 02_teampick:fe_road_teampick:0 \
  03_usermode:fe_road_usermode:0 05_pregame:fe_road_pregame:0 \
  fe_box_summary:fe_box_summary:0.12 fe_box_batting:fe_box_batting:0.145 \
  fe_box_pitching:fe_box_pitching:0.13; do
  name=${check%%:*} share=${check##*:} golden=${check%:*}
  golden=${golden#*:}
  printf 'road: %s: ' "$name"
  "$bin/roadshot" compare "$shots/$name.png" "$goldens/$golden.png" "${QV_ROAD_LIMIT:-$share}" || status=1
done
grep -q "^\[FE\] screen 64\$" "$log" || status=1
echo "road: shots in $shots (contact.png)"
exit $status
