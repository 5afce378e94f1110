#!/usr/bin/env bash
# A whole game played from the main menu as a person plays it, in a real window: the mouse
# takes the program through EXHIBITION, steps both teams on the team pick, chooses Rookie,
# puts the keyboard on the home team and plays ball; then the keys play nine innings. As
# pitcher the keyboard chooses a pitch (S, D or A) and throws it with a tap of S, aiming
# with an arrow or at the centre; every fourth pitch it first calls off (D held alone until
# the pitcher has come set) and chooses again. As batter it swings (S or A) at most
# pitches once they are on their way. In the field it takes a fielder (W) when the ball is
# in play and throws to first (S and Right). The game is followed by its "[PLAY]" lines
# (QV_TRACE_PLAY), never by counted ticks. The game over, the box score shows the final
# score; its Forward returns to the main menu, whose Back and Yes leave the program: status
# 0 and nothing on stderr.
#
#   wholegame.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin wholegame "$@"
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
# The menus' timer at its own rate: the main menu goes to its attract sequence after 30
# seconds without input, which a ten-times timer makes three, less than a loaded machine
# may take between two clicks.
export QV_ROAD_RATE=${QV_ROAD_RATE:-100}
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

# What the keys did, for a failure to show.
keys=$work/keys.log
say() { echo "${SECONDS}s $inning $half: $*" >>"$keys"; }
fail() {
  echo "$name: $*"
  echo "---- the keys"
  tail -n 20 "$keys"
  echo "---- the program's log"
  tail -n 30 "$log"
  exit 1
}

# Holds the keys given (xdotool names joined by +) until the game's line leaves the one it
# had, at most $2 seconds (status 1 when it stood).
hold() {
  local keys=$1 limit=$((SECONDS + $2)) from=$line status=1
  xdotool keydown "$keys"
  while [ "$SECONDS" -le "$limit" ]; do
    readplay
    [ "$line" != "$from" ] && { status=0; break; }
    sleep 0.1
  done
  xdotool keyup "$keys"
  sleep 0.2
  return $status
}

tap() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
  sleep 0.3
}

# The keyboard's pitcher, a step each look at the game. With no pitch chosen: S, D or A
# (S after two that chose nothing: a pitch this pitcher does not throw chooses nothing, S is
# always his first; W, his fourth, is left out: it also hands the keyboard to another
# fielder). Every fourth pitch is then called off: D alone, no aim, held until the pitcher
# has come set and drops it. Otherwise S is tapped, with an arrow for an edge of the zone or
# none for its middle, until the pitch is on its way: the pitch leaves at the first tap
# after the pitcher has come set, and S held through the whole delivery overthrows it.
pitches=0 cancels=0 swings=0 fielded=0 cancelled=-1 taps=0
pitchstep() {
  local choose=(s d a) aims=(s s s s+Up s+Down s+Left s+Right) aim from limit
  if [ "$pitch" = 13 ]; then
    taps=$((taps + 1))
    if [ "$taps" -gt 2 ]; then tap s; else tap "${choose[RANDOM % ${#choose[@]}]}"; fi
    return
  fi
  taps=0
  if [ $((pitches % 4)) = 1 ] && [ "$cancelled" != "$pitches" ]; then
    cancelled=$pitches
    say "pitch $pitch chosen; D alone calls it off"
    if hold d 15 && [ "$state" = 10 ] && [ "$pitch" = 13 ]; then
      cancels=$((cancels + 1))
      [ "$cancels" = 1 ] && shot wholegame_cancelled
    fi
    return
  fi
  [ "$pitches" = 2 ] && shot wholegame_pitch
  aim=${aims[RANDOM % ${#aims[@]}]} from=$line limit=$((SECONDS + 20))
  say "pitch $pitch thrown with $aim"
  while [ "$line" = "$from" ]; do
    [ "$SECONDS" -le "$limit" ] || fail "the pitch did not go in 20 s of taps of $aim"
    xdotool keydown "$aim" sleep 0.06 keyup "$aim"
    sleep 0.25
    readplay
  done
  [ "$state" != 10 ] && pitches=$((pitches + 1))
  return 0
}

# The keyboard's batter: a swing (contact with S, power with A) a moment after the pitch is
# on its way; every fourth pitch is taken.
batstep() {
  local wait=$((RANDOM % 3))
  [ $((RANDOM % 4)) = 0 ] && { say "pitch taken"; return; }
  [ "$wait" -gt 0 ] && sleep "0.$wait"
  if [ $((RANDOM % 3)) = 0 ]; then tap a; else tap s; fi
  swings=$((swings + 1))
}

# The ball in play against the keyboard's team: a fielder taken with W, then, with the play
# still on, a throw to first with S and Right (a fielder without the ball only moves a step).
fieldstep() {
  say "a fielder taken"
  tap w
  fielded=$((fielded + 1))
  [ "$fielded" = 2 ] && shot wholegame_fielding
  sleep 0.5
  readplay
  case $state in
    16 | 17 | 24)
      say "a throw to first"
      xdotool keydown Right keydown s
      sleep 0.3
      xdotool keyup s keyup Right
      ;;
  esac
}

# The whole game has QV_WHOLEGAME_SECONDS (90 minutes by default); a game that shows no new
# line for five minutes has stalled. Each pitch is swung at and each play fielded once.
gameend=$((SECONDS + ${QV_WHOLEGAME_SECONDS:-5400}))
seen="" quiet=$SECONDS swungat="" fieldedat=""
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
    12:bottom)
      if [ "$swungat" != "$seen" ]; then
        swungat=$seen
        batstep
      fi
      ;;
    16:top | 17:top | 24:top)
      if [ "$fieldedat" != "$pitches" ]; then
        fieldedat=$pitches
        fieldstep
      fi
      ;;
  esac
  sleep 0.1
done
readplay
echo "wholegame: the game ended at ${SECONDS}s in inning $inning, $score (visitors-home);" \
  "$pitches pitches thrown, $cancels called off, $swings swings, $fielded plays fielded"
[ "$inning" -ge 9 ] || fail "the game ended in inning $inning"
[ "${score%-*}" != "${score#*-}" ] || fail "the game ended level, $score"
[ "$pitches" -gt 0 ] && [ "$cancels" -gt 0 ] && [ "$swings" -gt 0 ] && [ "$fielded" -gt 0 ] ||
  fail "the keyboard did not play every part"
screen 64 60
shot wholegame_boxscore
next() {
  local want=$1 nth=$2
  shift 2
  for _ in 1 2 3; do
    click "$@"
    for _ in $(seq 100); do
      [ "$(grep -c "^\[FE\] screen $want\$" "$log")" -ge "$nth" ] && { arrived "$want"; return 0; }
      sleep 0.1
    done
  done
  fail "no screen $want after three clicks on $3"
}
next 2 2 zboxplyr boxplayr.fel FORWARD
shot wholegame_mainmenu_again
quitfrommenu
kill -0 "$gpid" 2>/dev/null && fail "still running after Yes to the quit question"
wait "$gpid"
status=$?
gpid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if [ -s "$errlog" ]; then
  echo "wholegame: the program wrote on stderr:"
  head -n 20 "$errlog"
  exit 1
fi
echo "wholegame: left by the main menu's quit at ${SECONDS}s; shots in $shots"
