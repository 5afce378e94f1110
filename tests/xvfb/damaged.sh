#!/usr/bin/env bash
# Damaged data files in a real window: the program started in a tree where some files are
# spoiled copies (its other files the install tree's), an exhibition asked for from the main
# menu, the keyboard on the home side. The game must not start: the program comes back to the
# main menu and says there which file is damaged, its OK closes the notice, and the menus go
# on (the main menu's quit ends the program with status 0); with the player file damaged, a
# season asked for says the same and goes back to the main menu. In turn:
#   bank      the main motion banks with 64 bytes flipped in a keyframe (named bb99motx.mot);
#   players   the player file with 64 bytes flipped in its middle (named zplayers.att);
#   parks     every park archive of the 3D card cut to half (named the game's park's);
#   softparks every park archive of the software renderer with 64 bytes flipped in its middle,
#             the software renderer chosen in options.bin (named the game's park's);
#   fonts     every font of the game's overlays cut to half (named the mode's, font640.ffn);
#   softfonts the same on the software renderer.
# Shots in SHOTS: each run's notice and the main menu after it, and the season's notice.
#
#   damaged.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin damaged "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1

# linkfolder KEY FOLDER: the run's tree takes a folder of its own for KEY, links to FOLDER's
# files, to be spoiled in part.
linkfolder() {
  local key=$1 from=$2 to=$gamefolder/$1
  mkdir -p "$to"
  for f in "$from"/*; do ln -s "$f" "$to/"; done
  sed -i "s|^$key:.*|$key: $to|" "$gamefolder/install.dat"
}

# The software renderer chosen in the run's sound options' file: four volumes and the 3D card
# off.
software() {
  rm -f "$gamefolder/DATAPATH/options.bin"
  perl -e 'print pack("l<5", 96, 96, 96, 96, 0)' >"$gamefolder/DATAPATH/options.bin"
}

# run DAMAGE NAMED: the program in a tree with that damage; the notice must name NAMED (a
# pattern of the file's name).
run() {
  local damage=$1 named=$2 f
  gamefolder=$work/$damage
  userfolder "$gamefolder"
  linkfolder DATAPATH "$install/data"
  case $damage in
  bank)
    for f in bb99mot.mot bb99motx.mot; do
      spoil "$gamefolder/DATAPATH/$f" flip $(($(stat -L -c %s "$install/data/$f") * 3 / 10))
    done
    ;;
  players) spoil "$gamefolder/DATAPATH/zplayers.att" flip ;;
  parks)
    linkfolder VORTIKSTADPATH "$install/stadiums3d"
    for f in "$gamefolder"/VORTIKSTADPATH/*.viv; do spoil "$f" cut; done
    ;;
  softparks)
    linkfolder SOFTWARESTADPATH "$install/stadiums"
    for f in "$gamefolder"/SOFTWARESTADPATH/*.viv; do spoil "$f" flip; done
    software
    ;;
  fonts) for f in "$gamefolder"/DATAPATH/font[0-9]*.ffn; do spoil "$f" cut; done ;;
  softfonts)
    for f in "$gamefolder"/DATAPATH/font[0-9]*.ffn; do spoil "$f" cut; done
    software
    ;;
  esac
  startprogram
  screen 2 180
  next 3 zgsetup gamsetup.fel EXHIBITION
  next 60 zexhib exhteam.fel FORWARD
  next 6 zlosmode losrmode.fel FORWARD
  click zcontrol exhcontr.fel JOY1CPOS
  # The controller screen's FORWARD starts the game; it must come back to the main menu at
  # once, its notice up.
  click zcontrol exhcontr.fel FORWARD
  for _ in $(seq 1200); do
    [ "$(grep -c "^\[FE\] screen 2\$" "$log")" -ge 2 ] && break
    kill -0 "$gpid" 2>/dev/null || fail "$damage: the program ended starting the game"
    sleep 0.1
  done
  if [ "$(grep -c "^\[FE\] screen 2\$" "$log")" -lt 2 ]; then
    shot "${damage}_nomenu"
    fail "$damage: no main menu 120 s after the game was asked for"
  fi
  grep -q "the game cannot start: .*$named" "$log" || fail "$damage: the log does not name $named"
  grep -q "^\[PLAY\]" "$log" && fail "$damage: the game played"
  # The notice shows before the menu reads the pointer: give it its frames.
  sleep 3
  shot "${damage}_notice"
  click zgsetup gamsetup.fel LINKERROROK
  sleep 2
  shot "${damage}_menu"
  if [ "$damage" = players ]; then
    # Entering a season says too that the player file cannot be used, and its OK goes back
    # to the main menu: no league is made of blank players.
    next 34 zgsetup gamsetup.fel SEASON
    sleep 3
    shot players_season
    click zseasetu seasetup.fel PLAYERFILEOK
    screen 2 60 3
    grep -q "^\[FE\] screen 35\$" "$log" && fail "players: the season's team pick ran"
    sleep 2
  fi
  quitfrommenu
  for _ in $(seq 300); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$gpid" 2>/dev/null && fail "$damage: the program did not end from the main menu"
  wait "$gpid"
  local status=$?
  gpid=""
  [ "$status" -eq 0 ] || fail "$damage: the program ended with status $status"
  echo "damaged: $damage: $named was named and the menus went on (${SECONDS}s)"
}

run bank 'bb99motx*.mot'
run players 'zplayers.att'
run parks 'x[a-z]*.viv'
run softparks 'z[a-z]*.viv'
run fonts 'font640.ffn'
run softfonts 'font640.ffn'
echo "damaged: every damaged file was named and the menus went on (${SECONDS}s)"
