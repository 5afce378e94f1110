#!/usr/bin/env bash
# A damaged data file in a real window: the program started in a tree whose main motion bank
# has 64 bytes flipped (its other files the install tree's), an exhibition asked for from the
# main menu, the keyboard on the home side. The game must not start: the program comes back to
# the main menu and says there which file is damaged (its notice names bb99mot.mot), its OK
# closes the notice, and the menus go on (the main menu's quit ends the program with status 0).
# Shots in SHOTS: the notice and the main menu after it.
#
#   damaged.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin damaged "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1

# The run's own tree: its user folders and its data folder in the scratch folder, every data
# file a link to the install tree's but the main banks (the software renderer's and the 3D
# card's), copies with 64 bytes flipped in a keyframe (the loader's checks refuse them).
gamefolder=$work/game
userfolder "$gamefolder"
mkdir -p "$gamefolder/data"
for f in "$install"/data/*; do ln -s "$f" "$gamefolder/data/"; done
for bank in bb99mot.mot bb99motx.mot; do
  rm "$gamefolder/data/$bank"
  cp "$install/data/$bank" "$gamefolder/data/$bank"
  at=$(($(stat -c %s "$gamefolder/data/$bank") * 3 / 10))
  dd if="$install/data/$bank" bs=1 skip="$at" count=64 status=none | perl -0777 -pe '$_ ^= "\xff" x length' |
    dd of="$gamefolder/data/$bank" bs=1 seek="$at" conv=notrunc status=none
  cmp -s "$install/data/$bank" "$gamefolder/data/$bank" && fail "the copy of $bank was not damaged"
done
sed -i "s|^DATAPATH:.*|DATAPATH: $gamefolder/data|" "$gamefolder/install.dat"

# Clicks a node until its screen's line comes (a busy machine may drop a click while the
# screen still slides in): next SCREEN ARCHIVE LAYOUT NODE.
next() {
  local want=$1 n seen
  shift
  seen=$(grep -c "^\[FE\] screen $want\$" "$log")
  for n in 1 2 3; do
    click "$@"
    for _ in $(seq 100); do
      [ "$(grep -c "^\[FE\] screen $want\$" "$log")" -gt "$seen" ] && { arrived "$want"; return 0; }
      sleep 0.1
    done
  done
  fail "no screen $want after three clicks on $3"
}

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
  kill -0 "$gpid" 2>/dev/null || fail "the program ended starting the game"
  sleep 0.1
done
if [ "$(grep -c "^\[FE\] screen 2\$" "$log")" -lt 2 ]; then
  shot damaged_nomenu
  fail "no main menu 120 s after the game was asked for"
fi
grep -q "the game cannot start: .*bb99motx*.mot" "$log" || fail "the log does not name the damaged bank"
grep -q "^\[PLAY\]" "$log" && fail "the game played"
# The notice shows before the menu reads the pointer: give it its frames.
sleep 3
shot damaged_notice
click zgsetup gamsetup.fel LINKERROROK
sleep 2
shot damaged_menu
quitfrommenu
for _ in $(seq 300); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$gpid" 2>/dev/null && fail "the program did not end from the main menu"
wait "$gpid"
status=$?
gpid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "damaged: the damaged bank was named and the menus went on (${SECONDS}s)"
