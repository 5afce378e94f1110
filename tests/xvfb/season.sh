#!/usr/bin/env bash
# A short season in a real window: the program under Xvfb, driven by xdotool at the centres
# of the built layouts' nodes and waiting (bounded) on each screen's "[FE] screen N" line,
# through SEASON, its set-up (15 games), the team pick, the day hub, the calendar and a day
# on it, the simulated days and their standings, the awards, the playoff schedule and its
# rounds to the champion's pages, and back to the main menu. Each screen is captured into
# SHOTS (PNG, with contact.png), and those the null presenter has goldens of are set
# against them.
#
#   season.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "season: $tool is not installed; skipped"; exit 77; }
done
bin=$(realpath "$1") install=$(realpath "$2") shots=$3 goldens=$(realpath "$4")
[ -r "$install/install.dat" ] || { echo "season: no install tree at $install; skipped"; exit 77; }
name=season

mkdir -p "$shots" && shots=$(realpath "$shots")
rm -f "$shots"/*.png
work=$(mktemp -d /tmp/qvseason.XXXXXX)
log=$work/game.log
xpid="" gpid=""
source "$(dirname "$0")/xvfb.sh"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
startprogram

# Waits up to $1 seconds for a screen line after the ones already seen; its index in last.
seen=0 last=""
nextscreen() {
  for _ in $(seq $(($1 * 10))); do
    local n
    n=$(grep -c "^\[FE\] screen " "$log")
    if [ "$n" -gt "$seen" ]; then
      seen=$n
      last=$(grep "^\[FE\] screen " "$log" | tail -n 1 | cut -d' ' -f3)
      sleep 1.5
      return 0
    fi
    kill -0 "$gpid" 2>/dev/null || fail "the program ended waiting for a screen"
    sleep 0.1
  done
  fail "waited $1 s for the screen after $last"
}
expectscreen() { [ "$last" = "$1" ] || fail "screen $last where $1 was due ($2)"; }

nextscreen 120 && expectscreen 2 "the main menu"
click zgsetup gamsetup.fel SEASON
nextscreen 30 && expectscreen 34 "the season's set-up"
for _ in 1 2 3; do click zseasetu seasetup.fel LEFTBUTNUMGAMES; done
shot fe_season_setup
click zseasetu seasetup.fel FORWARD
nextscreen 30 && expectscreen 35 "the team pick"
click zseateam seateam.fel NAMEBUTTON
xdotool type --delay 120 Ada
xdotool key --delay 120 Return
sleep 1
shot fe_season_teampick
click zseateam seateam.fel RELEASEBUTTON
click zseateam seateam.fel FORWARD
sleep 1 # the question whether to go on without a user's team
click zseateam seateam.fel NONAMENO
nextscreen 30 && expectscreen 37 "the day hub"
shot fe_season_hub

# Plays the hub's day: the hub runs its simulated games (and may come back to itself
# first) and shows the standings.
playday() {
  click zseadays seadays.fel FORWARD
  nextscreen 300
  while [ "$last" = 37 ]; do nextscreen 300; done
  expectscreen 39 "$1's standings"
}

# The first day, then the calendar and that day on it.
playday "day 1"
shot fe_season_standings
click zseasta seastand.fel FORWARD
nextscreen 60 && expectscreen 37 "the hub after day 1"
click zseadays seadays.fel SEASONCALENDAR
nextscreen 30 && expectscreen 36 "the calendar"
shot fe_season_calendar
click zseacal seacal.fel VIEWDAY
nextscreen 30 && expectscreen 38 "a day on the calendar"
shot fe_season_viewday
click zseadays seadays.fel BACK
nextscreen 30 && expectscreen 36 "the calendar again"
click zseacal seacal.fel BACK
nextscreen 30 && expectscreen 37 "the hub again"

# The other days until the awards come. The eleventh day holds only the all-star game,
# which the season leaves to the user: its box is ticked for the computer first.
for day in $(seq 2 30); do
  [ "$day" -eq 11 ] && { click zseadays seadays.fel DAYGROUP1/ICONBOXBLACK; sleep 0.5; }
  playday "day $day"
  click zseasta seastand.fel FORWARD
  nextscreen 60
  [ "$last" = 52 ] && break
  expectscreen 37 "the hub after day $day"
done
expectscreen 52 "the season's awards"
shot 10_awards
click zaward reward1.fel FORWARD
nextscreen 30 && expectscreen 28 "the playoff schedule"
shot 11_playoffschedule
click zplysch plysched.fel FORWARD
nextscreen 30 && expectscreen 37 "the playoffs' hub"
shot 12_playoffhub
# Each round's day is simulated and shown on the schedule; the round after the final
# brings the champion's pages.
for round in 1 2 3 4; do
  click zseadays seadays.fel FORWARD
  nextscreen 300
  [ "$last" = 52 ] && break
  expectscreen 28 "the schedule after round $round"
  click zplysch plysched.fel FORWARD
  nextscreen 60
  [ "$last" = 52 ] && break
  expectscreen 37 "the hub after round $round"
done
expectscreen 52 "the champion's page"
shot 13_champion
click zaward reward1.fel FORWARD
nextscreen 60 && expectscreen 2 "the main menu again"

"$bin/roadshot" sheet "$shots/contact.png" "$shots"/fe_season_setup.png \
  "$shots"/fe_season_teampick.png "$shots"/fe_season_hub.png "$shots"/fe_season_calendar.png \
  "$shots"/fe_season_viewday.png "$shots"/fe_season_standings.png "$shots"/1[0-3]_*.png ||
  fail "no contact sheet"

# The goldens come from qvgame's seeded run; this program seeds from its clock, so its
# schedule pairs other clubs on the first day (the hub and the day view differ in their logos
# and names: 0.167 and 0.169 measured) and the first day's results differ a little in the
# standings and on the calendar (0.005 and 0.035); the set-up and the team pick match.
status=0
for check in fe_season_setup:0.01 fe_season_teampick:0.01 fe_season_hub:0.2 \
  fe_season_calendar:0.06 fe_season_viewday:0.2 fe_season_standings:0.03; do
  shotname=${check%%:*}
  printf 'season: %s: ' "$shotname"
  "$bin/roadshot" compare "$shots/$shotname.png" "$goldens/$shotname.png" \
    "${QV_SEASON_LIMIT:-${check#*:}}" || status=1
done
echo "season: shots in $shots (contact.png)"
exit $status
