#!/usr/bin/env bash
# A whole game played from the main menu as a person plays it, in a real window: the mouse
# takes the program through EXHIBITION, steps both teams on the team pick, chooses Rookie,
# puts the keyboard on the home team and plays ball; then the keys play nine innings. As
# pitcher the keyboard chooses a pitch (S, D or A) and throws it with a tap of S, aiming
# with an arrow or at the centre; every fourth pitch it first calls off (D held alone until
# the pitcher has come set) and chooses again. As batter it swings (S or A) at most
# pitches, timed by the flight of the pitches it lets go. In the field it takes a fielder
# (W) when the ball is in play and throws to first (S and Right). The game is followed by
# its "[PLAY]" lines (QV_TRACE_PLAY), never by counted ticks or set waits. The game over,
# the box score shows the final score; its Forward returns to the main menu, whose Back and
# Yes leave the program: status 0 and nothing on stderr. What the keys did is kept in
# SHOTS/keys.log.
#
#   wholegame.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin wholegame "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
export QV_TRACE_PLAY=1
# The game at eight times its pace, as far as the frames drawn a second allow.
export QV_ROAD_PACE=${QV_ROAD_PACE:-8}
errlog=$work/stderr.log
startprogram

screen 2 180
shot wholegame_mainmenu
click zgsetup gamsetup.fel EXHIBITION
screen 3 60
# Two clubs other than the ones the menu sets up: the visitors two steps on, the home team
# one step back.
click zexhib exhteam.fel HORZSB1/SB_RIGHT
click zexhib exhteam.fel HORZSB1/SB_RIGHT
click zexhib exhteam.fel HORZSB2/SB_LEFT
shot wholegame_teampick
click zexhib exhteam.fel FORWARD
screen 60 60
click zlosmode losrmode.fel ROOKIEMODE
shot wholegame_rookie
click zlosmode losrmode.fel FORWARD
screen 6 60
click zcontrol exhcontr.fel JOY1RPOS
shot wholegame_controllers
click zcontrol exhcontr.fel FORWARD
echo "wholegame: play ball at ${SECONDS}s"

# The game's last "[PLAY]" line, split: state, pitch (13 none chosen), inning, half (top:
# the visitors bat, the keyboard's home team fields), outs and score (visitors-home).
state="" pitch="" inning=0 half="" outs="" score="" line=""
readplay() {
  line=$(tac "$log" | grep -m 1 '^\[PLAY\] ')
  [ -n "$line" ] || return 1
  set -- $line
  state=$3 pitch=$5 inning=$7 half=$8 outs=${10} score=${12}
}

# What the keys did, kept beside the shots and shown by a failure.
keys=$shots/keys.log
: >"$keys"
say() { echo "${SECONDS}s $inning $half: $*" >>"$keys"; }
fail() {
  echo "$name: $*"
  echo "---- the keys"
  tail -n 20 "$keys"
  echo "---- the program's log"
  tail -n 30 "$log"
  exit 1
}

# Waits until the game's line leaves the one it had, at most $1 seconds (status 1 when it
# stood), looking every $2 seconds (a tenth by default).
waitline() {
  local from=$line limit=$((SECONDS + $1))
  while [ "$SECONDS" -le "$limit" ]; do
    readplay
    [ "$line" != "$from" ] && return 0
    sleep "${2:-0.1}"
  done
  return 1
}

# A tap: the keys (xdotool names joined by +, a direction first) go down and up at once. The
# game runs at up to QV_ROAD_PACE times its pace, so a key held for a person's fifth of a
# second would stay down for a hundred game ticks: through a whole delivery, where a pitch
# chosen with S would go at the set, over-thrown. A tap shorter than a frame is still seen,
# held for the game's next reading of the keys.
tap() {
  local down=() up=() k key
  IFS=+ read -ra k <<<"$1"
  for key in "${k[@]}"; do down+=(keydown "$key"); up=(keyup "$key" "${up[@]}"); done
  xdotool "${down[@]}" "${up[@]}"
}

# The keyboard's pitcher, a step each look at the game. With no pitch chosen the box's keys
# are tapped, S, D or A (S after two that chose nothing: a pitch this pitcher does not throw
# chooses nothing, S is always his first; W, his fourth, is left out: it is also the key
# that takes a fielder); a tap before the pitcher has finished his set-up is not seen and is
# made again at the next look. Every fourth pitch is then called off: D alone, no aim, held
# until the pitcher has come set and drops it. Otherwise S is tapped, with an arrow for an
# edge of the zone or none for its middle, until the pitch is on its way: the pitch leaves
# at the first tap after the pitcher has come set.
choices=0 cancelled=-1 pitchesnow=0 cancelshot=0
pitchstep() {
  local choose=(s d a) aims=(s Up+s Down+s Left+s Right+s) aim limit
  if [ "$pitch" = 13 ]; then
    choices=$((choices + 1))
    if [ "$choices" -gt 2 ]; then tap s; else tap "${choose[RANDOM % ${#choose[@]}]}"; fi
    sleep 0.1
    return
  fi
  choices=0
  if [ $((pitchesnow % 4)) = 1 ] && [ "$cancelled" != "$pitchesnow" ]; then
    cancelled=$pitchesnow
    say "pitch $pitch chosen; D alone calls it off"
    xdotool keydown d
    waitline 15 0.02
    xdotool keyup d
    if [ "$state" = 10 ] && [ "$pitch" = 13 ] && [ "$cancelshot" = 0 ]; then
      cancelshot=1
      shot wholegame_cancelled
    fi
    return
  fi
  aim=${aims[RANDOM % ${#aims[@]}]} limit=$((SECONDS + 20))
  say "pitch $pitch thrown with $aim"
  [ "$pitchesnow" = 2 ] && shot wholegame_pitch
  local from=$line
  while [ "$line" = "$from" ]; do
    [ "$SECONDS" -le "$limit" ] || fail "the pitch did not go in 20 s of taps of $aim"
    tap "$aim"
    sleep 0.05
    readplay
  done
  [ "$state" != 10 ] && pitchesnow=$((pitchesnow + 1))
  return 0
}

# The keyboard's batter. The pitch's flight (state 12) is timed in real time on the pitches
# taken (the first of the game is one, then every fourth); a swing (contact with S, power with
# A) goes at six to eight tenths of it after the pitch is seen on its way (the tap takes a
# moment to reach the game), so that it meets the ball about when the ball reaches the plate
# whatever pace the frames let the game keep.
flight=0 swings=0 # microseconds, 0 not timed yet
now() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }
batstep() {
  # The batter comes up and the pitcher gets ready: the pitch's start is looked for closely.
  local start from wait swing=1 limit=$((SECONDS + 60))
  while [ "$state" != 12 ]; do
    case $state in 6 | 7 | 8 | 9 | 10) ;; *) return 0 ;; esac
    [ "$SECONDS" -le "$limit" ] || return 0
    sleep 0.01
    readplay
  done
  start=$(now) from=$(wc -l <"$log")
  { [ "$flight" = 0 ] || [ $((RANDOM % 4)) = 0 ]; } && swing=0
  if [ "$swing" = 1 ]; then
    wait=$((flight * (60 + RANDOM % 21) / 100 - ($(now) - start)))
    [ "$wait" -gt 0 ] && sleep "$(printf '%d.%06d' $((wait / 1000000)) $((wait % 1000000)))"
    if [ $((RANDOM % 3)) = 0 ]; then tap a; else tap s; fi
    swings=$((swings + 1))
  fi
  waitline 60 0.01 || return 0
  # A pitch let go is over when the state moves on: a strike or a ball reaching the catcher.
  if [ "$swing" = 0 ]; then
    wait=$(($(now) - start))
    flight=$((flight ? (flight + wait) / 2 : wait))
  fi
  sleep 0.2
  say "$( ((swing)) && echo "a swing" || echo "pitch taken"), the pitch ${flight}us:" \
    "$(tail -n +"$from" "$log" | awk '$1 == "[PLAY]" { printf " %s", $3 }')"
}

# The ball in play against the keyboard's team: a fielder taken with W, then, with the play
# still on, a throw to first with S and Right (a fielder without the ball only moves a step).
fielded=0
fieldstep() {
  say "a fielder taken"
  tap w
  fielded=$((fielded + 1))
  [ "$fielded" = 2 ] && shot wholegame_fielding
  sleep 0.3
  readplay
  case $state in
    16 | 17 | 24)
      say "a throw to first"
      tap Right+s
      ;;
  esac
}

# The whole game has QV_WHOLEGAME_SECONDS (90 minutes by default); a game that shows no new
# line for five minutes has stalled. Each play is fielded once.
gameend=$((SECONDS + ${QV_WHOLEGAME_SECONDS:-5400}))
seen="" quiet=$SECONDS fieldedat=""
while :; do
  kill -0 "$gpid" 2>/dev/null || fail "the program ended in the game"
  grep -q '^\[FE\] screen 64$' "$log" && break
  [ "$SECONDS" -lt "$gameend" ] || fail "the game did not end in ${QV_WHOLEGAME_SECONDS:-5400} s"
  readplay || { sleep 0.2; continue; }
  if [ "$(wc -l <"$log")" != "$seen" ]; then
    seen=$(wc -l <"$log") quiet=$SECONDS
  elif [ $((SECONDS - quiet)) -gt 300 ]; then
    fail "the game stood for five minutes"
  fi
  case "$state:$half" in
    10:top) pitchstep ;;
    6:bottom | 7:bottom | 8:bottom | 9:bottom | 10:bottom) batstep ;;
    16:top | 17:top | 24:top)
      if [ "$fieldedat" != "$pitchesnow" ]; then
        fieldedat=$pitchesnow
        fieldstep
      fi
      ;;
  esac
  sleep 0.1
done
readplay
# What the keyboard's pitcher did, from the game's own lines: a pitch on its way (state 12)
# in the top half, and a chosen pitch that went back to none in the pitcher's state.
read -r pitches cancels < <(awk '$1 == "[PLAY]" && $8 == "top" {
    if ($3 == 12) thrown++
    if ($3 == 10 && $5 == 13 && was10 && waspitch != 13) off++
    was10 = ($3 == 10); waspitch = $5
  } END { print thrown + 0, off + 0 }' "$log")
echo "wholegame: the game ended at ${SECONDS}s in inning $inning, $score (visitors-home);" \
  "$pitches pitches thrown, $cancels called off, $swings swings, $fielded plays fielded"
[ "$inning" -ge 9 ] || fail "the game ended in inning $inning"
[ "${score%-*}" != "${score#*-}" ] || fail "the game ended level, $score"
[ "$pitches" -gt 0 ] && [ "$cancels" -gt 0 ] && [ "$swings" -gt 0 ] && [ "$fielded" -gt 0 ] ||
  fail "the keyboard did not play every part"
# Pitches that go as they are meant to keep a Rookie game's score in a game's range: pitches
# thrown at the set by a key held on from the choice, over-thrown, walked some fifteen
# batters an inning home.
[ "${score%-*}" -lt 30 ] || fail "the visitors scored ${score%-*} against the keyboard's pitching"
screen 64 60
shot wholegame_boxscore
next 2 zboxplyr boxplayr.fel FORWARD
shot wholegame_mainmenu_again
quitfrommenu
kill -0 "$gpid" 2>/dev/null && fail "still running after Yes to the quit question"
wait "$gpid"
status=$?
gpid=""
if [ "$status" -ne 0 ] || [ -s "$errlog" ]; then
  echo "wholegame: the program ended with status $status; on stderr:"
  head -n 40 "$errlog"
  exit 1
fi
echo "wholegame: left by the main menu's quit at ${SECONDS}s; shots in $shots"
