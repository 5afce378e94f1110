#!/usr/bin/env bash
# The hidden cave game in a real window, as a person plays it at the keyboard: qvgame --cave
# opens the game's window and the 3D driver as a game does, the keys are typed into the
# window (the instructions asked for, a move through a tunnel), the window is shot and set
# against its golden, and the quit key ends the program cleanly.
#
#   cave.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin cave "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
(cd "$install" && QV_INSTANCE_TAG="cave${DISPLAY#:}" SDL_AUDIODRIVER=dummy \
  exec "$bin/qvgame" --cave >"$log" 2>&1) &
gpid=$!
for _ in $(seq 300); do
  grep -q "the cave game on the" "$log" && break
  sleep 0.1
done
grep -q "the cave game on the 3D card" "$log" || fail "the cave game is not on the 3D card"
sleep 1
findwindow
# The keys one at a time, each given a moment: the game reads them as they come.
press() {
  local k
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.4
  done
}
press y Return m 9 Return
# The last key's answer is drawn once the program has read the key, which a loaded machine may
# take its time over: the window is captured until it shows the golden's picture, a second
# apart, at most a minute (the comparison after the loop reports the last capture).
for _ in $(seq 60); do
  sleep 1
  shot cave_window
  "$bin/roadshot" compare "$shots/cave_window.png" "$goldens/cave_window.png" "${QV_ROAD_LIMIT:-0.002}" \
    >/dev/null 2>&1 && break
done
press q
for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gpid" 2>/dev/null && fail "the quit key did not end the cave game"
wait "$gpid"
status=$?
gpid=""
[ "$status" -eq 0 ] || fail "qvgame --cave ended with status $status"
"$bin/roadshot" compare "$shots/cave_window.png" "$goldens/cave_window.png" "${QV_ROAD_LIMIT:-0.002}" ||
  exit 1
echo "cave: the window shot matches its golden"
