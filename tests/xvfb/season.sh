#!/usr/bin/env bash
# A short season in a real window: the program under Xvfb, driven by xdotool at the centres
# of the built layouts' nodes and waiting (bounded) on each screen's "[FE] screen N" line,
# through SEASON, its set-up (15 games), the team pick, the day hub, the calendar and a day
# on it, the simulated days and their standings, the all-star game handed to the computer
# with its icon and simulated with its day, the awards, the playoff schedule and its rounds (a decided series and
# the picked final on their calendars) to the champion's and the final's best player's
# pages, and back to the main menu. Each screen is captured into
# SHOTS (PNG, with contact.png), and those the null presenter has goldens of are set
# against them.
#
#   season.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin season "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
# The season's saves go to the run's own folder.
gamefolder=$work/game
userfolder "$gamefolder"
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
      arrived "$last"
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
# Waits up to $2 seconds for a line of the program's log matching $1 after the first $3.
logline() {
  for _ in $(seq $(($2 * 10))); do
    [ "$(grep -c "$1" "$log")" -gt "$3" ] && return 0
    kill -0 "$gpid" 2>/dev/null || fail "the program ended waiting for '$1'"
    sleep 0.1
  done
  fail "waited $2 s for '$1'"
}
click zseateam seateam.fel NAMEBUTTON
# The name box takes keys once the click has opened it, and keys before that are the
# screen's own (Return would go on without a user's team): the screen's line that the team
# is taken, with the box open, comes first.
logline '^\[FE\] team [0-9]* taken by the user$' 10 0
xdotool type --delay 120 Ada
xdotool key --delay 120 Return
sleep 1
shot fe_season_teampick
click zseateam seateam.fel RELEASEBUTTON
logline '^\[FE\] team [0-9]* let go$' 10 0
click zseateam seateam.fel FORWARD
sleep 1 # the question whether to go on without a user's team
click zseateam seateam.fel NONAMENO
nextscreen 30 && expectscreen 37 "the day hub"
shot fe_season_hub

# The season's save screen looked at and left, by BACK and then by Escape: each goes back to
# the hub, with nothing saved.
click zseadays seadays.fel SEASONLOADSAVE
nextscreen 30 && expectscreen 10 "the season's save screen"
shot 11_savescreen
click zloadsav loadsave.fel BACK
nextscreen 30 && expectscreen 37 "the hub after the save screen's BACK"
click zseadays seadays.fel SEASONLOADSAVE
nextscreen 30 && expectscreen 10 "the season's save screen again"
xdotool keydown Escape
sleep 0.2
xdotool keyup Escape
nextscreen 30 && expectscreen 37 "the hub after Escape on the save screen"
shot 11_hubafterescape
ls "$gamefolder"/user/save/*.SAV >/dev/null 2>&1 && fail "a save screen left by BACK or Escape saved"

# The season saved under names typed at a quick typist's pace (30 ms a key), capitals, digits
# and punctuation among them (a name holds 30 characters): each is saved as typed. The second
# writes over the first; then the file is loaded again.
click zseadays seadays.fel SEASONLOADSAVE
nextscreen 30 && expectscreen 10 "the season's save screen"
savedas() {
  local delay=$1 text=$2 n
  n=$(grep -c '^\[FE\] typed ' "$log")
  click zloadsav loadsave.fel LOADSAVEDG
  xdotool key --delay 30 $(printf 'BackSpace %.0s' $(seq 30))
  xdotool type --delay "$delay" "$text"
  xdotool key Return
  logline '^\[FE\] typed ' 30 "$n"
  n=$(grep -c '^\[FE\] saved kind 1 slot [0-9]* as ' "$log")
  click zloadsav loadsave.fel LSSAVEBUTTON
  # The question whether to write over the save before.
  [ "$n" -gt 0 ] && sleep 1.5 && click zloadsav loadsave.fel OVERWRITEOK
  logline '^\[FE\] saved kind 1 slot [0-9]* as ' 30 "$n"
  local saved
  saved=$(grep '^\[FE\] saved kind 1 slot [0-9]* as ' "$log" | tail -n 1)
  [ "${saved#* as }" = "\"$text\"" ] ||
    fail "typed with $delay ms a key, the season was saved as ${saved#* as }, not \"$text\""
}
savedas 30 "Run Two: Big Hitters 42"
shot 11_savename
savedas 30 "Jon-Paul O'Neil Jr. 3 (555)#7!"
click zloadsav loadsave.fel LSLOADBUTTON
nextscreen 30 && expectscreen 37 "the hub after the save and the load"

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

# The all-star game, which the season leaves to the user, is handed to the computer with its
# box's icon and simulated with the day: played out in the window, a one-inning game may run
# into extra innings for as long as it likes, minutes an inning on a loaded machine. The
# program reports each hand-over; a click the program missed is made again, and one it saw
# twice (the game back with the user) is undone.
tocomputer() {
  local pattern="^\[FE\] the game of day $1 slot [0-9]* is the " n latest
  for _ in 1 2 3 4 5; do
    n=$(grep -c "$pattern" "$log")
    click zseadays seadays.fel DAYGROUP1/ICONBOXBLACK
    for _ in $(seq 50); do
      [ "$(grep -c "$pattern" "$log")" -gt "$n" ] && break
      sleep 0.1
    done
    sleep 0.5
    latest=$(grep "$pattern" "$log" | tail -n 1)
    [ "${latest##* }" = "computer's" ] && return 0
  done
  fail "the game of day $1 did not go to the computer"
}

# The other days until the awards come. The eleventh day holds only the all-star game.
for day in $(seq 2 30); do
  [ "$day" -eq 11 ] && tocomputer 11
  playday "day $day"
  click zseasta seastand.fel FORWARD
  nextscreen 60
  [ "$last" = 52 ] && break
  expectscreen 37 "the hub after day $day"
done
expectscreen 52 "the season's awards"
shot fe_playoff_awards
click zaward reward1.fel FORWARD
nextscreen 30 && expectscreen 28 "the playoff schedule"
shot fe_playoff_schedule
click zplysch plysched.fel FORWARD
nextscreen 30 && expectscreen 37 "the playoffs' hub"
shot 12_playoffhub
# The strip of the schedule moves by half screens while the pointer stands at a screen edge,
# as many as the program's frames allow, so the pointer only touches the edge and the
# strip's resting places, which the program reports, steer it: a touch too short to move it
# is made longer, one that went past the place wanted is undone from the other edge.
stripat() {
  local line
  line=$(grep "^\[FE\] playoff strip at " "$log" | tail -n 1)
  if [ -n "$line" ]; then echo "${line##* }"; else echo 0; fi
}
stops() { grep -c "^\[FE\] playoff strip at " "$log"; }
stripto() {
  local target=$1 hover=20 at n quiet
  for _ in $(seq 40); do
    at=$(stripat)
    [ "$at" -eq "$target" ] && return 0
    local x=636
    [ "$at" -gt "$target" ] && x=3
    n=$(stops)
    findwindow
    xdotool mousemove --window "$window" "$x" 240 sleep "$(awk "BEGIN { print $hover / 1000 }")" \
      mousemove --window "$window" 320 240
    # At rest once a stop has come and no other follows for a second; no stop within five
    # seconds: the touch was too short.
    quiet=0
    for _ in $(seq 50); do
      [ "$(stops)" -gt "$n" ] && break
      sleep 0.1
    done
    if [ "$(stops)" -eq "$n" ]; then
      [ "$hover" -lt 2000 ] && hover=$((hover * 2))
      continue
    fi
    while [ "$quiet" -lt 10 ]; do
      n=$(stops)
      sleep 0.1
      if [ "$(stops)" -eq "$n" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    done
  done
  fail "the playoff strip did not come to $target (it rests at $(stripat))"
}

# Picks a bracket position by its box, again while the program has not reported it.
pick() {
  local position=$1 node=$2 n
  n=$(grep -c "^\[FE\] playoff position $position picked$" "$log")
  for _ in 1 2 3; do
    click zplysch plysched.fel "$node"
    for _ in $(seq 30); do
      [ "$(grep -c "^\[FE\] playoff position $position picked$" "$log")" -gt "$n" ] && return 0
      sleep 0.1
    done
  done
  fail "the bracket's position $position was not picked"
}

# Each round's day is simulated and shown on the schedule; the round after the final
# brings the champion's pages. After the first round a decided series is looked at on its
# own calendar; once the final is drawn the strip goes to its page, a finalist is picked
# (both finalists' names lit) and the final's calendar looked at.
for round in 1 2 3 4; do
  click zseadays seadays.fel FORWARD
  nextscreen 300
  [ "$last" = 52 ] && break
  expectscreen 28 "the schedule after round $round"
  if [ "$round" -eq 1 ]; then
    shot 13_schedule_round1
    pick 0 TEAMGROUP1/TEAMBOX
    click zplysch plysched.fel MATCHUPOPTION
    nextscreen 30 && expectscreen 29 "the first series' calendar"
    shot fe_playoff_series
    click zplyser seaview.fel FORWARD
    nextscreen 30 && expectscreen 28 "the schedule again after round 1"
  elif [ "$round" -eq 2 ]; then
    stripto 640 # the final's page
    pick 12 TEAMGROUP13/TEAMBOX
    sleep 0.5
    shot fe_playoff_finalists
    click zplysch plysched.fel MATCHUPOPTION
    nextscreen 30 && expectscreen 29 "the final's calendar"
    shot fe_playoff_finalseries
    click zplyser seaview.fel FORWARD
    nextscreen 30 && expectscreen 28 "the schedule again after round 2"
  fi
  click zplysch plysched.fel FORWARD
  nextscreen 60
  [ "$last" = 52 ] && break
  expectscreen 37 "the hub after round $round"
done
expectscreen 52 "the champion's page"
shot fe_playoff_champion
click zaward reward1.fel RIGHTBUTTON
sleep 0.5
shot fe_playoff_finalmvp
click zaward reward1.fel FORWARD
nextscreen 60 && expectscreen 2 "the main menu again"

"$bin/roadshot" sheet "$shots/contact.png" "$shots"/fe_season_setup.png \
  "$shots"/fe_season_teampick.png "$shots"/fe_season_hub.png "$shots"/fe_season_calendar.png \
  "$shots"/fe_season_viewday.png "$shots"/fe_season_standings.png \
  "$shots"/11_*.png "$shots"/fe_playoff_awards.png "$shots"/fe_playoff_schedule.png "$shots"/12_*.png \
  "$shots"/13_*.png "$shots"/fe_playoff_series.png "$shots"/fe_playoff_finalists.png \
  "$shots"/fe_playoff_finalseries.png "$shots"/fe_playoff_champion.png \
  "$shots"/fe_playoff_finalmvp.png ||
  fail "no contact sheet"

# The goldens come from qvgame's seeded run; this program seeds from its clock, so its
# schedule pairs other clubs on the first day (the hub and the day view differ in their logos
# and names: 0.167 and 0.169 measured) and the first day's results differ a little in the
# standings (0.005) and on the calendar, where the home and away games also fall otherwise
# (0.011, 0.035 and 0.123 measured); the set-up and the team pick match.
# The playoffs are other clubs' too: their bracket, calendars and trophy pages show other
# logos, names, scores and players where the goldens' frames, buttons and strip stand
# (measured: awards 0.021, bracket 0.099, a series 0.088, the finalists 0.050, the final
# 0.085, the champion 0.041, the final's best player 0.023). The champion against the best
# player's page differs by 0.12 and the bracket's first page against its final page by 0.34;
# the two calendars, one screen with other clubs, are told apart by their screen lines only
# (a decided series against the final's golden differs by 0.10).
status=0
for check in fe_season_setup:0.01 fe_season_teampick:0.01 fe_season_hub:0.2 \
  fe_season_calendar:0.16 fe_season_viewday:0.2 fe_season_standings:0.03 \
  fe_playoff_awards:0.04 fe_playoff_schedule:0.14 fe_playoff_series:0.12 \
  fe_playoff_finalists:0.08 fe_playoff_finalseries:0.12 fe_playoff_champion:0.07 \
  fe_playoff_finalmvp:0.04; do
  shotname=${check%%:*}
  printf 'season: %s: ' "$shotname"
  "$bin/roadshot" compare "$shots/$shotname.png" "$goldens/$shotname.png" \
    "${QV_SEASON_LIMIT:-${check#*:}}" || status=1
done
echo "season: shots in $shots (contact.png)"
exit $status
