#!/usr/bin/env bash
# A created player's name typed into the program's window as a person types it: through
# EXHIBITION and its created players to the player's page, names with capitals, digits and
# punctuation typed at a quick typist's pace (30 ms a key); each is the field's text as typed
# when Enter ends the entry. The program starts with the keyboard's Caps Lock on (switched on
# while another window had the keys), and the first name comes out in the capitals the lock
# shows; the player then switches it off in the window for the others. The page is captured
# into SHOTS.
#
#   typing.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin typing "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
# Caps Lock switched on in another program's window (the X server keeps its keyboard's state
# while a client is connected: that window stays until the program's own has come).
command -v xlogo >/dev/null || fail "xlogo (x11-apps) is not installed"
xlogo >/dev/null 2>&1 &
lpid=$!
trap 'kill "$lpid" 2>/dev/null; finish' EXIT
for _ in $(seq 50); do xdotool search --class xlogo >/dev/null 2>&1 && break; sleep 0.1; done
xdotool key Caps_Lock
gamefolder=$work/game
userfolder "$gamefolder"
startprogram

screen 2 120
kill "$lpid" 2>/dev/null
click zgsetup gamsetup.fel EXHIBITION
screen 3 30
click zexhib exhteam.fel MANAGER
screen 58 30
# With no Delete button shown, the list's Create button stands 70 pixels right of its place
# in the layout.
xy=$(cd "$install" && "$bin/roadshot" centre zcrelist crelist.fel CREATEOPTION) || fail "no CREATEOPTION"
set -- $xy
clickat $(($1 + 70)) "$2"
screen 49 30

# Types $2 at $1 ms a key into the name, which takes keys from the click on it, after
# clearing what it holds; Enter ends the entry, which must hold the text as typed (or $3).
typename() {
  local delay=$1 text=$2 want=${3:-$2} n typed
  n=$(grep -c '^\[FE\] typed ' "$log")
  click zcreate create.fel EDITTEXT
  xdotool key --delay 30 $(printf 'BackSpace %.0s' $(seq 40))
  xdotool type --delay "$delay" "$text"
  xdotool key Return
  for _ in $(seq 300); do
    [ "$(grep -c '^\[FE\] typed ' "$log")" -gt "$n" ] && break
    kill -0 "$gpid" 2>/dev/null || fail "the program ended waiting for the name typed"
    sleep 0.1
  done
  typed=$(grep '^\[FE\] typed ' "$log" | tail -n 1)
  [ "$typed" = "[FE] typed \"$want\"" ] ||
    fail "typed with $delay ms a key, the player's name was ${typed#\[FE\] typed }, not \"$want\""
  echo "typing: the player's name \"$text\", typed with $delay ms a key, arrived as \"$want\""
}
# With the lock on, the letters are capitals, Shift or not; digits stay digits.
typename 30 "Caps on: abc Def 12" "CAPS ON: ABC DEF 12"
xdotool key Caps_Lock
typename 30 "Jon-Paul O'Neil Jr. 3"
shot typing_player
typename 30 "Al's Big Game #7 (555)!"
