#!/usr/bin/env bash
# The exhibition road with a managed game in a real window: the program under Xvfb, driven
# by xdotool through EXHIBITION, the team pick, the user mode, the controller set-up with
# MANAGER MODE chosen for the home team and a one-inning game's pre-game options; in the game
# the manager's overlay is clicked at the built layout's nodes and grid rows: the roster
# panel slid into view, a pitching change on the bullpen page, a pinch hitter on the batting
# order, and START at every menu until the game ends; then the box scores back to the main
# menu. The program's "[FE] screen N" lines and the overlay's "[EMANAGER] menu" and
# "[EMANAGER] move" lines are waited for, each wait bounded. The menus' and box scores' shots
# are set against their goldens; the overlay's shots (drawn as the frames fall, so no golden
# holds them) are kept for people in SHOTS with contact.png. The game's draws are seeded
# (QV_GAME_SEED; QV_MANAGED_SEED for another seed): a seed from the clock left some games
# tied for inning after inning, near the run's limit, where seed 1 ended 1-0 in the first
# inning in most runs tried. The seed does not hold the game: the game's ticks run on while a
# menu is open, so where the clicks land in them moves the plays, and on a loaded machine
# seed 1 went on into extra innings past the run's limit. A game still going
# QV_MANAGED_QUIT_SECONDS (25 minutes) after its first menu is left as a person who has seen
# enough of it leaves it: at the next menu (once the pitching change and the pinch hitter
# are made) Esc opens the pause menu, its Quit and Yes end the game, and the program goes
# back to the main menu, where No declines to save the game the quit left suspended; a quit
# game has no box score, so those shots are not taken then.
#
#   managed.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin managed "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
export QV_GAME_SEED=${QV_MANAGED_SEED:-1}
# The pause menu prints each row a key moves its highlight to.
export QV_TRACE_PAUSE_ROWS=1
startprogram

screen 2 120
stillshot fe_road_mainmenu
click zgsetup gamsetup.fel EXHIBITION
screen 3 30
stillshot fe_road_teampick
click zexhib exhteam.fel FORWARD
screen 60 30
click zlosmode losrmode.fel PROMODE
stillshot fe_road_usermode
click zlosmode losrmode.fel FORWARD
screen 6 30
# The keyboard on no team, then manager mode: the manager takes the home team (no device
# plays for the visitors).
click zcontrol exhcontr.fel JOY1CPOS
click zcontrol exhcontr.fel EMANAGER
stillshot fe_road_controllers_manager
click zcontrol exhcontr.fel PREOPTIONS
screen 53 30
for _ in 1 2 3 4; do click zpreopt preopt.fel LINNINGS; done
stillshot fe_road_pregame
click zpreopt preopt.fel FORWARD
screen 6 30 2
stillshot fe_road_controllers_again
click zcontrol exhcontr.fel FORWARD

# The overlay's widgets at their built places. A panel slid away stands its state's offset
# lower (the roster panels: 166 on the defence page, 176 on the offence page).
overlay() {
  local xy
  xy=$(cd "$install" && "$bin/roadshot" centre zemanage.big emanager.fel "$1") ||
    fail "no overlay widget $1"
  set -- $xy "${2:-0}"
  clickat "$1" $(($2 + $3))
}
overlayrow() {
  local xy
  xy=$(cd "$install" && "$bin/roadshot" row zemanage.big emanager.fel "$1" "$2") ||
    fail "no row $2 on the overlay's $1"
  clickat $xy
}

# Waits up to $1 seconds for the overlay's next menu (page is then offence or defence) or
# for the box score (page empty). A START the game did not take is clicked again after 150
# seconds without a menu (the longest plays and the end of the game take some 70).
menus=0 page=""
nextmenu() {
  local n tries=0
  for _ in $(seq $(($1 * 10))); do
    n=$(grep -c "^\[EMANAGER\] menu " "$log")
    if [ "$n" -gt "$menus" ]; then
      menus=$n
      page=$(grep "^\[EMANAGER\] menu " "$log" | tail -n 1 | cut -d' ' -f4)
      sleep 0.5 # the menu's first frames
      return 0
    fi
    if grep -q "^\[FE\] screen 64\$" "$log"; then
      page=""
      arrived 64
      return 0
    fi
    kill -0 "$gpid" 2>/dev/null || fail "the program ended waiting for the manager's menu $((menus + 1))"
    tries=$((tries + 1))
    if [ "$menus" -gt 0 ] && [ $((tries % 1500)) -eq 0 ]; then
      echo "managed: no menu after menu $menus for $((tries / 10)) s; START again"
      overlay OFFSTART
    fi
    sleep 0.1
  done
  fail "waited $1 s for the manager's menu $((menus + 1))"
}

# Waits up to 10 seconds for one more "[EMANAGER] move KIND:" line than $2.
moves() { grep -c "^\[EMANAGER\] move $1:" "$log"; }
expectmove() {
  for _ in $(seq 100); do
    [ "$(moves "$1")" -gt "$2" ] && return 0
    sleep 0.1
  done
  fail "the clicks made no move $1 ($3)"
}

# At 4 times its pace an inning of the game takes some six minutes with its menus (two
# innings took 13 minutes); a level one-inning game goes on inning by inning. The whole game
# has QV_ROAD_GAME_SECONDS, 50 minutes by default; it is quit after QV_MANAGED_QUIT_SECONDS.
gameend=$((SECONDS + ${QV_ROAD_GAME_SECONDS:-3000}))
left() { [ "$gameend" -gt $((SECONDS + 1)) ] && echo $((gameend - SECONDS)) || echo 1; }
nextmenu 300
quitat=$((SECONDS + ${QV_MANAGED_QUIT_SECONDS:-1500}))
[ "$page" = defence ] || fail "the game opened on the $page page; the home team fields first"
echo "managed: menu 1 (defence) at ${SECONDS}s"
shot managed_defence_open
# The roster panel slid up, its bullpen page, and a pitching change: the mound's row, then
# a pitcher's row below the warm-up places.
overlay DEFROSTREST 166
overlay DEFBULLPEN
shot managed_defence_bullpen
before=$(moves 106)
overlayrow DEFDG 2
overlayrow DEFDG 8
expectmove 106 "$before" "a pitching change on the bullpen page"
sleep 0.5
shot managed_defence_changed
overlay DEFSTART

pinched=0 quit=0
while :; do
  nextmenu "$(left)"
  [ -z "$page" ] && break
  if [ "$pinched" = 1 ] && [ "$SECONDS" -ge "$quitat" ]; then
    echo "managed: menu $menus at ${SECONDS}s, the game still going; quit by the pause menu"
    quitgame
    quit=1
    break
  fi
  if [ "$page" = offence ] && [ "$pinched" = 0 ]; then
    echo "managed: menu $menus (offence) at ${SECONDS}s"
    shot managed_offence_open
    # The roster panel slid up on its batting order: the batter's row, then the first
    # bench player's.
    overlay OFFROSTREST 176
    overlay OFFBATTING
    before=$(moves 106)
    overlayrow OFFDG 2
    overlayrow OFFDG 14
    expectmove 106 "$before" "a pinch hitter on the batting order"
    sleep 0.5
    shot managed_offence_pinchhit
    pinched=1
  fi
  if [ "$page" = offence ]; then overlay OFFSTART; else overlay DEFSTART; fi
done
[ "$pinched" = 1 ] || fail "the game ended before the home team batted"
echo "managed: $menus menus"

boxes=""
if [ "$quit" = 1 ]; then
  # The main menu asks whether to save the game the quit left suspended: No, as the person
  # who quit it answers. It is clicked again while the question still shows (a busy machine
  # may lose a click), at its left end, where the main menu under it has no button (Sound
  # options, which lies under the rest of No, starts 10 pixels further right).
  screen 2 300 2
  echo "managed: the game quit; no box score"
  nobox=$(cd "$install" && "$bin/roadshot" box zgsetup gamsetup.fel OVSAVEGAME/SAVEGAMENO) ||
    fail "no node OVSAVEGAME/SAVEGAMENO"
  set -- $nobox
  for _ in 1 2 3; do
    clickat $(($1 + 4)) $(($2 + $4 / 2))
    sleep 2
    shot mainmenu_again
    "$bin/roadshot" compare "$shots/mainmenu_again.png" "$goldens/fe_road_mainmenu.png" 0.002 \
      >/dev/null && break
  done
else
  shot box_summary
  click zboxplyr boxplayr.fel BATTINGBUT
  screen 62 30
  shot box_batting
  click zboxbat boxbat.fel FORWARD
  screen 64 30 2
  click zboxplyr boxplayr.fel PITCHINGBUT
  screen 63 30
  shot box_pitching
  click zboxptch boxpitch.fel FORWARD
  screen 64 30 3
  click zboxplyr boxplayr.fel FORWARD
  screen 2 60 2
  boxes="box_summary:fe_box_summary:0.12 box_batting:fe_box_batting:0.145 box_pitching:fe_box_pitching:0.13"
  shot mainmenu_again
fi

"$bin/roadshot" sheet "$shots/contact.png" "$shots"/fe_road_*.png "$shots"/managed_*.png \
  $(ls "$shots"/box_*.png 2>/dev/null) "$shots"/mainmenu_again.png || fail "no contact sheet"

# The menus are the null presenter's frames exactly (qvgame's menu harness makes their
# goldens with the same clicks); the main menu after the game differs only where the pointer
# stands (0.0008 measured). The box scores show this game's figures, its substitutes among
# them, where the goldens show a seeded season's: they are held to the exhibition road's
# shares (the same clubs; a managed game of two innings measured 0.086, 0.123 and 0.099).
status=0
for check in fe_road_mainmenu:0 fe_road_teampick:0 fe_road_usermode:0 \
  fe_road_controllers_manager:0 fe_road_pregame:0 fe_road_controllers_again:0 \
  mainmenu_again:fe_road_mainmenu:0.002 $boxes; do
  shotname=${check%%:*} share=${check##*:} golden=${check%:*}
  golden=${golden#*:}
  printf 'managed: %s: ' "$shotname"
  "$bin/roadshot" compare "$shots/$shotname.png" "$goldens/$golden.png" \
    "${QV_MANAGED_LIMIT:-$share}" || status=1
done
# The changes' "Substituted" notice stands clear of the roster panel they were made in: none
# of its blue rows (0x2124d6) inside the open panel's box (the layout's, on the 480-high
# screen). The notice's pixels in the whole shot are counted for the log.
for check in managed_defence_changed:DEFROSTGRP managed_offence_pinchhit:OFFROSTGRP; do
  shotname=${check%%:*} panel=${check##*:}
  box=$(cd "$install" && "$bin/roadshot" box zemanage.big emanager.fel "$panel") ||
    fail "no overlay widget $panel"
  inside=$("$bin/roadshot" count "$shots/$shotname.png" $box 2124d6) || status=1
  seen=$("$bin/roadshot" count "$shots/$shotname.png" 0 0 640 480 2124d6) || status=1
  echo "managed: $shotname: $seen pixels of the notice, ${inside:-?} of them over $panel ($box)"
  [ "$inside" = 0 ] || status=1
done
echo "managed: shots in $shots (contact.png)"
exit $status
