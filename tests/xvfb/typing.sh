#!/usr/bin/env bash
# A created player's name typed into the program's window as a person types it: through
# EXHIBITION and its created players to the player's page, a name with capitals, digits and
# punctuation typed at a quick typist's pace, then another typed all at once (as a paste
# comes); each is the field's text as typed when Enter ends the entry. The page is captured
# into SHOTS.
#
#   typing.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
export QV_ROAD_RATE=${QV_ROAD_RATE:-300}
begin typing "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
gamefolder=$work/game
userfolder "$gamefolder"
startprogram

screen 2 120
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
# clearing what it holds; Enter ends the entry, which must hold the text as typed.
typename() {
  local delay=$1 text=$2 n typed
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
  [ "$typed" = "[FE] typed \"$text\"" ] ||
    fail "typed with $delay ms a key, the player's name was ${typed#\[FE\] typed }, not \"$text\""
  echo "typing: the player's name \"$text\", typed with $delay ms a key, arrived as typed"
}
typename 30 "Jon-Paul O'Neil Jr. 3"
shot typing_player
typename 0 "Al's Big Game #7 (555)!"
