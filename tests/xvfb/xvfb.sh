# Sourced by the window runs. finish (set as the EXIT trap) ends the program and the X
# server the run started (gpid, xpid) and removes its scratch folder (work).

# In a sanitizer tree the leak check runs as each program leaves, with what SDL's X11 video
# leaves behind suppressed (lsan.supp) and not listed on stderr.
export LSAN_OPTIONS="suppressions=$(realpath "$(dirname "$0")")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

finish() {
  [ -n "${gpid:-}" ] && kill "$gpid" 2>/dev/null && wait "$gpid" 2>/dev/null
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  [ -n "${work:-}" ] && rm -rf "$work"
}

# begin NAME BIN INSTALL SHOTS GOLDENS: the start every run shares. Status 77 (skipped) when
# Xvfb, xdotool or xwd is missing or there is no install tree; sets bin, install, goldens,
# shots (made, and emptied of its PNGs), the scratch folder work and its game log.
begin() {
  name=$1
  shift
  local tool
  for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed; skipped"; exit 77; }
  done
  bin=$(realpath "$1") install=$(realpath "$2") shots=$3 goldens=$(realpath "$4")
  [ -r "$install/install.dat" ] || { echo "$name: no install tree at $install; skipped"; exit 77; }
  mkdir -p "$shots" && shots=$(realpath "$shots")
  rm -f "$shots"/*.png
  work=$(mktemp -d "/tmp/qv$name.XXXXXX")
  log=$work/game.log
  xpid="" gpid=""
}

# startxvfb LOGFILE [WIDTHxHEIGHT] starts an Xvfb of that size (640x480 by default), exports
# DISPLAY and sets xpid; status 1 when none starts. The server takes the first display number
# nobody holds and says which once it accepts clients (-displayfd): a number chosen here from
# the lock files could be taken by another run's server starting at the same moment, and
# both runs would then drive one screen.
# The server's own key repeat waits a minute before it repeats a held key (-ardelay, in ms;
# X's default is 660 ms): xdotool sends a key's release after its press as a separate
# request, and on a loaded machine it can be descheduled between the two for longer than
# the default delay, so that "127.0.0.1" typed at 30 ms a key arrived as "1227.0.0.1". No
# run holds a key for the server to repeat: the game's menus repeat a held key or button by
# their own clock, from the key's state.
startxvfb() {
  local number=$work/display n
  Xvfb -displayfd 3 -screen 0 "${2:-640x480}x24" -nolisten tcp -ardelay 60000 -arinterval 1000 \
    3>"$number" >"$1" 2>&1 &
  xpid=$!
  # Five minutes of the wall clock, not a count of tries: on a loaded machine each try
  # (and the server's own start) takes many times its usual time.
  local deadline=$((SECONDS + 300))
  while [ "$SECONDS" -lt "$deadline" ]; do
    n=$(head -n 1 "$number" 2>/dev/null)
    if [ -n "$n" ]; then
      export DISPLAY=":$n"
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    fi
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start (display file: $(head -c 20 "$number" 2>/dev/null); server $(kill -0 "$xpid" 2>/dev/null && echo running || echo gone))"
  cat "$1"
  return 1
}

# userfolder FOLDER: FOLDER holds an install.dat of the tree whose user folders (saves,
# replays, settings) are FOLDER's own, the tree's other folders written out in full; a copy of
# the program started there keeps what it writes out of the tree.
userfolder() {
  local folder=$1
  mkdir -p "$folder/user/save" "$folder/user/replay"
  sed -e "s|^USERPATH:.*|USERPATH: $folder/user|" -e "s|^SAVEPATH:.*|SAVEPATH: $folder/user/save|" \
    -e "s|^REPLAYPATH:.*|REPLAYPATH: $folder/user/replay|" \
    -e "s|^\([A-Z]*PATH:\) \([^/]\)|\1 $install/\2|" "$install/install.dat" >"$folder/install.dat"
}

# The program under the running Xvfb, driven screen by screen. Callers set bin, install,
# work (a scratch folder), shots (where the PNGs go) and name (a word for messages and the
# single-instance tag), errlog when the program's stderr goes to a file of its own (else
# it goes to the log) and gamefolder when the program starts in a userfolder (else in the
# tree); startprogram sets log and gpid.
startprogram() {
  log=$work/game.log
  # The timer at the program's own rate, 100 ticks a second, unless QV_ROAD_RATE says
  # otherwise: the menus count their waits in its ticks, and the main menu goes to its attract
  # sequence after 3000 of them without input, 30 seconds, far more than a loaded machine
  # takes between two steps of a run (a ten-times timer made that three seconds, less than a
  # shot and a click took there, and the click then only ended the attract sequence). A game
  # keeps its own pace of 60 ticks a second whatever the timer's rate, so the game's pace is
  # raised on its own (QV_ROAD_PACE times, as far as the frames drawn a second allow).
  (
    cd "${gamefolder:-$install}" || exit 1
    if [ -n "${errlog:-}" ]; then exec >"$log" 2>"$errlog"; else exec >"$log" 2>&1; fi
    QV_TIMER_RATE=${QV_ROAD_RATE:-100} QV_GAME_PACE=${QV_ROAD_PACE:-4} \
      QV_INSTANCE_TAG="$name${DISPLAY#:}" QV_NO_MSGBOX=1 SDL_AUDIODRIVER=dummy exec "$bin/quorvane"
  ) &
  gpid=$!
}

fail() {
  echo "$name: $*"
  echo "---- the program's log"
  tail -n 40 "$log"
  exit 1
}

# A screen has come: its index and the run's seconds so far go to the output, so that a
# slow run shows where its time went. The screen is waited for until it reads the pointer
# (its "[FE] ready" line after its opening fade and slide-ins; a click during those is lost
# on a loaded machine), or until another screen follows it, at most 60 seconds. The pointer
# then steps aside and back: the main menu goes to its attract sequence after 3000 ticks of
# its timer without input (30 seconds at the program's rate, three at the ten-times rate of
# a run that asks for it). Then the screen is given a moment to draw.
arrived() {
  echo "$name: screen $1 at ${SECONDS}s"
  local screens
  screens=$(grep -c "^\[FE\] screen " "$log")
  for _ in $(seq 600); do
    awk '/^\[FE\] screen /{s=NR} /^\[FE\] ready /{r=NR} END{exit !(r>s)}' "$log" && break
    [ "$(grep -c "^\[FE\] screen " "$log")" -gt "$screens" ] && break
    sleep 0.1
  done
  xdotool mousemove_relative -- 1 0 2>/dev/null
  sleep 0.3
  xdotool mousemove_relative -- -1 0 2>/dev/null
  sleep 0.7
}

# Waits up to $2 seconds for the $3-th "[FE] screen $1" line (the first by default).
screen() {
  local want=$1 limit=$2 nth=${3:-1}
  for _ in $(seq $((limit * 10))); do
    if [ "$(grep -c "^\[FE\] screen $want\$" "$log")" -ge "$nth" ]; then
      arrived "$want"
      return 0
    fi
    kill -0 "$gpid" 2>/dev/null || fail "the program ended waiting for screen $want"
    sleep 0.1
  done
  fail "waited $limit s for screen $want"
}

# frommenu NODE SCREEN LIMIT: clicks the main menu's NODE and waits up to LIMIT seconds for
# screen SCREEN. Under a ten-times timer the main menu goes to its attract sequence three
# seconds after its last input: the node's place is found once, and the click is one xdotool
# run from its first move (an input that starts the wait again) to the button's release. A
# click that comes once the sequence has begun only ends it, and the main menu comes again;
# there the node is clicked again, at most three times.
frommenu() {
  local node=$1 want=$2 limit=$3 menus seen xy x y
  xy=$(cd "$install" && "$bin/roadshot" centre zgsetup gamsetup.fel "$node") || fail "no node $node in gamsetup.fel"
  read -r x y <<<"$xy"
  findwindow
  for _ in 1 2 3; do
    menus=$(grep -c "^\[FE\] screen 2\$" "$log")
    seen=$(grep -c "^\[FE\] screen $want\$" "$log")
    xdotool mousemove --window "$window" $((x + 1)) "$y" sleep 0.1 mousemove --window "$window" "$x" "$y" \
      sleep 0.2 mousedown 1 sleep 0.15 mouseup 1
    sleep 0.4
    for _ in $(seq $((limit * 10))); do
      if [ "$(grep -c "^\[FE\] screen $want\$" "$log")" -gt "$seen" ]; then
        arrived "$want"
        return 0
      fi
      if [ "$(grep -c "^\[FE\] screen 2\$" "$log")" -gt "$menus" ]; then
        echo "$name: the main menu came again (its attract sequence had begun); $node once more"
        arrived 2
        continue 2
      fi
      kill -0 "$gpid" 2>/dev/null || fail "the program ended waiting for screen $want"
      sleep 0.1
    done
    fail "waited $limit s for screen $want"
  done
  fail "the main menu's $node did not lead to screen $want in three clicks"
}

# The program's shown window (the start-up may make and drop windows of its own first).
window=""
findwindow() {
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$gpid" 2>/dev/null | tail -n 1)
    # A window of the start-up may be gone by the time it is used.
    [ -n "$window" ] && xdotool getwindowgeometry "$window" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "no window"
}

# Clicks a node's centre from its screen's built layout. The screen is the layouts' 640x480,
# so the full-screen window shows the frames unscaled and its mouse positions are the
# layouts'.
click() {
  local archive=$1 layout=$2 node=$3 xy
  xy=$(cd "$install" && "$bin/roadshot" centre "$archive" "$layout" "$node") || fail "no node $node in $layout"
  set -- $xy
  clickat "$1" "$2"
}

shot() {
  findwindow
  xwd -silent -id "$window" -out "$work/shot.xwd" || fail "xwd failed for $1"
  "$bin/roadshot" png "$work/shot.xwd" "$shots/$1.png" || fail "no PNG for $1"
}

# stillshot NAME: a shot of a menu held to its golden exactly, taken once the window has
# stood still for half a second (two captures alike, up to 20 tries): a busy machine's
# program may not yet have drawn what the last click did (a button still shown pressed) when
# the script comes to the shot.
stillshot() {
  local try
  findwindow
  xwd -silent -id "$window" -out "$work/shot.xwd" || fail "xwd failed for $1"
  for try in $(seq 20); do
    sleep 0.5
    xwd -silent -id "$window" -out "$work/still.xwd" || fail "xwd failed for $1"
    cmp -s "$work/shot.xwd" "$work/still.xwd" && break
    mv "$work/still.xwd" "$work/shot.xwd"
  done
  "$bin/roadshot" png "$work/shot.xwd" "$shots/$1.png" || fail "no PNG for $1"
}

# Clicks the window at x y (the screen's pixels). A step beside the point first: the
# program sees a movement onto it even where the pointer already stood there.
clickat() {
  findwindow
  xdotool mousemove --window "$window" $(($1 + 1)) "$2"
  sleep 0.1
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.4
}

# The main menu's Back asks whether to quit and Yes ends the program: clicked until the
# program has gone (a click lost on a busy machine is tried again; a sanitizer build checks
# for leaks after its window has gone), at most three times.
quitfrommenu() {
  for _ in 1 2 3; do
    click zgsetup gamsetup.fel BACK
    sleep 1
    click zgsetup gamsetup.fel SETUPOVERLAY/YESBUTTON
    for _ in $(seq 150); do kill -0 "$gpid" 2>/dev/null || return 0; sleep 0.2; done
  done
}

# ---- The pause menu, driven by keys and read from its "[PAUSE] row N" lines (the program
# prints them under QV_TRACE_PAUSE_ROWS=1).

# One press of a key, held by one xdotool run: two runs on a loaded machine may be further
# apart than the pause menu's repeat delay, and the key would then move row after row.
press() {
  findwindow
  xdotool keydown "$1" sleep 0.05 keyup "$1"
  sleep 0.5
}

# After a press: waits up to 5 seconds for more "[PAUSE] row" lines than $1, then a moment for
# any that follow, and answers the row of the last.
pauserows() { grep -c '^\[PAUSE\] row ' "$log"; }
nextrow() {
  for _ in $(seq 50); do
    if [ "$(pauserows)" -gt "$1" ]; then
      sleep 0.8
      grep '^\[PAUSE\] row ' "$log" | tail -n 1 | cut -d' ' -f3
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Presses the key until the highlight stands on the row, at most 12 times.
torow() {
  local key=$1 want=$2 row=$3 rows
  for _ in $(seq 12); do
    [ "$row" = "$want" ] && return 0
    rows=$(pauserows)
    press "$key"
    row=$(nextrow "$rows") || return 1
  done
  [ "$row" = "$want" ]
}

# Leaves a managed game from an open manager's menu by the pause menu: Esc opens it (tried
# again when no key moves its highlight: a busy machine may lose a press), Up moves the
# highlight round its main page to Quit (row 9, the one above Exit to Desktop), Return opens
# the quit page on its No, Down takes Yes (row 2, which the main page of a managed game never
# highlights: its Chat), Return quits. The pause page with Quit highlighted is shot as
# NAME_pause_quit.
quitgame() {
  local rows row="" opened=0
  for _ in 1 2 3; do
    press Escape
    sleep 1
    rows=$(pauserows)
    press Up
    if row=$(nextrow "$rows"); then
      opened=1
      break
    fi
  done
  [ "$opened" = 1 ] || fail "Esc opened no pause menu over the manager's menu"
  torow Up 9 "$row" || fail "the pause menu's Quit (row 9) was not reached"
  shot "${name}_pause_quit"
  press Return
  sleep 1
  torow Down 2 "" || fail "the quit page's Yes (row 2) was not reached"
  press Return
}

# ---- A link game against qvgame: qvgame hosts over TCP/IP on loopback, the program joins.

# A port that no TCP socket of the machine holds now.
freeport() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    grep -qi ":$(printf '%04X' "$p") " /proc/net/tcp /proc/net/tcp6 2>/dev/null || break
  done
  echo "$p"
}

# hostqvgame ARGS...: qvgame hosts a link game on a free port (set as port) from a user folder
# of its own, $work/host, away from the X server, with ARGS after its port; its output goes to
# $work/host.out and its process is hpid (the caller's EXIT trap ends it). Another program may
# take the port between its choice and the host's bind: a host that ends before it listens is
# started again on another port, five at most.
hostqvgame() {
  userfolder "$work/host"
  sed -i "s|^INTROPATH:.*|INTROPATH: |" "$work/host/install.dat"
  hpid=""
  for _ in 1 2 3 4 5; do
    port=$(freeport)
    (cd "$work/host" && QV_INSTANCE_TAG=$name$$ exec env -u DISPLAY QV_HEADLESS=1 "$bin/qvgame" \
      --link tcp-host "$port" "$@" >"$work/host.out" 2>&1) &
    hpid=$!
    for _ in $(seq 600); do
      grep -qi ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp && break
      kill -0 "$hpid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$hpid" 2>/dev/null && return 0
    wait "$hpid"
    hpid=""
  done
  fail "qvgame could not host on any of five ports: $(cat "$work/host.out")"
}

# The program, started under a new Xvfb from a user folder of its own ($work/me), joins the
# host on port through its link screens: the main menu's link button, TCP/IP's join, the
# address and the port typed as a person types them, on to the set-up screen (23).
joinqvgame() {
  userfolder "$work/me"
  sed -i "s|^INTROPATH:.*|INTROPATH: |" "$work/me/install.dat"
  gamefolder=$work/me
  startxvfb "$work/xvfb.log" || exit 1
  startprogram
  screen 2 120
  frommenu VXNET 15 30
  click zvxnet vxnet.fel IPJOIN
  screen 19 30
  click zvxnadd vxnadd.fel IPADDRESS
  xdotool type --delay 30 127.0.0.1
  click zvxnadd vxnadd.fel JOINPORT
  xdotool key --delay 30 BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 30 "$port"
  sleep 0.3
  click zvxnadd vxnadd.fel FORWARD
  screen 23 60
}

# qvgameleaves SECONDS STATUS WHEN: waits up to SECONDS for qvgame (hpid) to leave after WHEN
# (the final, the game given up) and checks that it left with STATUS.
qvgameleaves() {
  local status
  for _ in $(seq "$1"); do
    kill -0 "$hpid" 2>/dev/null || break
    sleep 1
  done
  kill -0 "$hpid" 2>/dev/null && fail "qvgame did not leave after $3"
  wait "$hpid"
  status=$?
  hpid=""
  [ "$status" -eq "$2" ] || fail "qvgame left with status $status, not $2: $(tail -n 3 "$work/host.out")"
}

# waitfor TEXT SECONDS FILE: waits for a line holding TEXT in FILE while qvgame (hpid) runs.
waitfor() {
  for _ in $(seq $(($2 * 10))); do
    grep -q -- "$1" "$3" 2>/dev/null && return 0
    kill -0 "$hpid" 2>/dev/null || fail "qvgame ended waiting for \"$1\": $(tail -n 5 "$work/host.out")"
    sleep 0.1
  done
  fail "waited $2 s for \"$1\" in $3"
}

# spoil FILE flip|cut [AT]: a copy of FILE (a link to the tree's) in its place, with 64 bytes
# flipped at AT (the middle unless given) or cut to half its length. An empty file stays so.
spoil() {
  local file=$1 how=$2 size at
  size=$(stat -L -c %s "$file")
  at=${3:-$((size / 2))}
  cp --remove-destination "$(readlink -f "$file")" "$file.copy" && mv "$file.copy" "$file"
  if [ "$how" = cut ]; then
    truncate -s $((size / 2)) "$file"
  elif [ "$size" -gt 0 ]; then
    dd if="$file" bs=1 skip="$at" count=64 status=none | perl -0777 -pe '$_ ^= "\xff" x length' |
      dd of="$file" bs=1 seek="$at" conv=notrunc status=none
  fi
}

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
