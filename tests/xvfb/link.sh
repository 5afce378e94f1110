#!/usr/bin/env bash
# The link-play screens in a real window: the program under Xvfb, driven by xdotool at the
# centres of the built layouts' nodes, each screen waited for (bounded) on its "[FE] screen N"
# line and captured with xwd in its main states: the play type with an icon lit, the TCP/IP
# host's connecting overlay, a refused join's error, the IPX list with a game selected, the
# modem list, the online lobby's list and the network game set-up with both team browsers
# and a chat line. The other machines are copies of the program started beside it on
# loopback: an IPX host and a lobby host (qvgame --link), our lobby (qvlobby) and, for the
# set-up, a copy walking the menus under a key script as the TCP/IP host. The shots land in
# SHOTS (PNG, with contact.png of them all) and are set against their goldens.
#
#   link.sh BIN INSTALL SHOTS GOLDENS
#
# Status 77 (skipped) when Xvfb, xdotool or xwd is missing or there is no install tree.
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
begin link "$@"
helpers=()
stophelpers() {
  local p
  for p in "${helpers[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  helpers=()
}
trap 'stophelpers; finish' EXIT

# A port that no TCP or UDP socket of the machine holds now.
freeport() {
  local p hex
  while :; do
    p=$((20000 + RANDOM % 40000))
    hex=$(printf ':%04X ' "$p")
    cat /proc/net/tcp /proc/net/udp /proc/net/tcp6 /proc/net/udp6 2>/dev/null | grep -q "$hex" || break
  done
  echo "$p"
}
# Waits up to $2 seconds for the text $1 in the file $3.
waitfor() {
  for _ in $(seq $(($2 * 10))); do
    grep -q -- "$1" "$3" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "waited $2 s for \"$1\" in $3"
}
# Types into the focused field at a quick typist's pace, after clearing $1 characters.
retype() {
  xdotool key --delay 30 $(printf 'BackSpace %.0s' $(seq "$1"))
  xdotool type --delay 30 "$2"
  sleep 0.3
}
# Waits up to $2 seconds for a TCP socket listening on port $1; status 1 when none comes.
listening() {
  for _ in $(seq $(($2 * 10))); do
    grep -q ":$(printf '%04X' "$1") 00000000:0000 0A" /proc/net/tcp && return 0
    sleep 0.1
  done
  return 1
}

# The other machines' settings, shared with the program: IPX carried on loopback UDP with a
# port of its own for the service adverts, and our lobby on a port of the system's choice.
export QV_IPXNET=127.0.0.1 QV_IPXSAPPORT=$(freeport)
mkdir -p "$work/config"
export XDG_CONFIG_HOME=$work/config
"$bin/qvlobby" --port 0 >"$work/lobby.out" 2>&1 &
helpers+=($!)
waitfor "listening on port" 10 "$work/lobby.out"
export QV_LOBBY=127.0.0.1:$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$work/lobby.out")

# A copy of the program on a folder of its own (userfolder), with no introduction movies.
# The copies run headless (away from the X server), so that no window of theirs covers the
# one under test.
machine() {
  userfolder "$work/$1"
  sed -i "s|^INTROPATH:.*|INTROPATH: |" "$work/$1/install.dat"
}

# A click held across a change of screen repeats on the next screen once the repeat delay
# (15 ticks) has passed, wherever the pointer stands; the program's timer runs at its own 100
# a second (startprogram), so that a short press (tap) is let go well before that.
tap() {
  local xy
  xy=$(cd "$install" && "$bin/roadshot" centre "$1" "$2" "$3") || fail "no node $3 in $2"
  findwindow
  xdotool mousemove --window "$window" $xy
  sleep 0.2
  xdotool mousedown 1
  sleep 0.05
  xdotool mouseup 1
  sleep 0.4
}

startxvfb "$work/xvfb.log" || exit 1
startprogram

screen 2 120
click zgsetup gamsetup.fel VXNET
screen 15 30
# The pointer over the TCP/IP host button lights the internet icon.
xy=$(cd "$install" && "$bin/roadshot" centre zvxnet vxnet.fel IPHOST) || fail "no IPHOST"
findwindow
xdotool mousemove --window "$window" $xy
sleep 1
shot fe_link_playtype

# Hosting over TCP/IP: the port typed arrives whole (the program listens on it); the
# connecting overlay while nobody calls; Esc gives up.
click zvxnet vxnet.fel IPHOST
screen 18 30
click zvxnadd vxnadd.fel HOSTPORT
port=$(freeport)
retype 5 "$port"
click zvxnadd vxnadd.fel FORWARD
listening "$port" 30 || fail "the host does not listen on the port typed, $port"
sleep 1.5
shot fe_link_connecting
xdotool key Escape
sleep 1
click zvxnadd vxnadd.fel BACK
screen 15 30 2

# Joining a port nobody listens on: the join's error.
click zvxnet vxnet.fel IPJOIN
screen 19 30
click zvxnadd vxnadd.fel IPADDRESS
xdotool type --delay 30 127.0.0.1
click zvxnadd vxnadd.fel JOINPORT
retype 5 "$(freeport)"
click zvxnadd vxnadd.fel FORWARD
sleep 4
shot fe_link_joinerror
click zvxnadd vxnadd.fel ERRCONNJOINOK
click zvxnadd vxnadd.fel BACK
screen 15 30 3

# An IPX game hosted on the network: the list finds it and selects it.
machine ipxhost
(cd "$work/ipxhost" && QV_INSTANCE_TAG=linkipx$$ exec env -u DISPLAY QV_HEADLESS=1 "$bin/qvgame" --link ipx-host Kestrel \
  --team CPH --give-up 300 >"$work/ipxhost.out" 2>&1) &
helpers+=($!)
sleep 1
click zvxnet vxnet.fel IPXJOIN
screen 21 30
sleep 3
click zvxnnew vxnnew.fel POLLSERVER
sleep 3
shot fe_link_ipxlist
click zvxnnew vxnnew.fel BACK
screen 15 30 4

# The modem screen's list of modems.
click zvxnet vxnet.fel MODEMDIAL
screen 16 30
shot fe_link_modem
click zmodem modem.fel BACK
screen 15 30 5

# A game hosted through the lobby at the default skill level: the lobby's list shows it.
machine mshost
(cd "$work/mshost" && QV_INSTANCE_TAG=linkms$$ exec env -u DISPLAY QV_HEADLESS=1 "$bin/qvgame" --link ms-host Osprey --type 3 \
  --team CPH --give-up 300 >"$work/mshost.out" 2>&1) &
helpers+=($!)
waitfor ' hosts "Osprey"' 30 "$work/lobby.out"
click zvxnet vxnet.fel SPORTNET
screen 22 60
sleep 3
click zvxnsprt vxnsport.fel POLLBUTTON
sleep 3
shot fe_link_lobby
click zvxnsprt vxnsport.fel BACK
screen 15 30 6
stophelpers

# The network game set-up, joined to a copy of the program that hosts from its menus and
# keeps saying a chat line, so that the line stays on the screen.
machine setuphost
port=$(freeport)
{
  printf 'wait screen 2\nclick VXNET\nwait screen 15\nclick IPHOST\nwait screen 18\nclick HOSTPORT\n'
  printf 'key BACKSPACE\n%.0s' 1 2 3 4 5
  printf 'type %s\nclick FORWARD\nwait screen 23 100000\nwait node GAMELENDOWN\nclick CHATBUTTON\n' "$port"
  # The entry box stays open after each line sent.
  for _ in $(seq 40); do
    printf 'type Play ball\nclick SENDBOTTOM\nidle 60\n'
  done
} >"$work/setuphost/script.txt"
(cd "$work/setuphost" && QV_INSTANCE_TAG=linksetup$$ exec env -u DISPLAY QV_HEADLESS=1 "$bin/qvgame" --menus --script "$work/setuphost/script.txt" --rate 1000 \
  >"$work/setuphost.out" 2>&1) &
helpers+=($!)
listening "$port" 30
click zvxnet vxnet.fel IPJOIN
screen 19 30 2
click zvxnadd vxnadd.fel IPADDRESS
xdotool type --delay 30 127.0.0.1
click zvxnadd vxnadd.fel JOINPORT
retype 5 "$port"
tap zvxnadd vxnadd.fel FORWARD
screen 23 60
sleep 3
shot fe_link_setup
# Chat lines typed at a quick typist's pace (30 ms a key), capitals, digits and punctuation
# among them: Enter sends each as typed, and the other machine hears it so.
# The joining machine's Chat button stands 90 pixels right of its place in the layout.
xy=$(cd "$install" && "$bin/roadshot" centre znetwork network.fel CHATBUTTON) || fail "no CHATBUTTON"
set -- $xy
clickat $(($1 + 90)) "$2"
for line in "30 Sure Thing: Play Ball!" "30 Al's Big Game #7, (555) 0-42?"; do
  delay=${line%% *} text=${line#* }
  n=$(grep -c '^\[FE\] typed ' "$log")
  xdotool type --delay "$delay" "$text"
  xdotool key Return
  for _ in $(seq 300); do [ "$(grep -c '^\[FE\] typed ' "$log")" -gt "$n" ] && break; sleep 0.1; done
  typed=$(grep '^\[FE\] typed ' "$log" | tail -n 1)
  [ "$typed" = "[FE] typed \"$text\"" ] || fail "typed with $delay ms a key, the chat line was ${typed#\[FE\] typed }, not \"$text\""
  waitfor "^\[FE\] chat heard \"$text\"\$" 30 "$work/setuphost.out"
  echo "link: the chat line \"$text\", typed with $delay ms a key, was heard as typed"
done
stophelpers

"$bin/roadshot" sheet "$shots/contact.png" "$shots"/fe_link_*.png || fail "no contact sheet"

# The shots match their goldens but for the ports typed (a new free port each run, its first
# digits showing beside the overlays: 0.0003 of the pixels) and, on the set-up, the number of
# chat lines heard by then (one or two).
status=0
for check in fe_link_playtype:0.005 fe_link_connecting:0.005 fe_link_joinerror:0.005 \
  fe_link_ipxlist:0.005 fe_link_modem:0.005 fe_link_lobby:0.005 fe_link_setup:0.01; do
  shotname=${check%%:*}
  printf 'link: %s: ' "$shotname"
  "$bin/roadshot" compare "$shots/$shotname.png" "$goldens/$shotname.png" \
    "${QV_LINK_LIMIT:-${check#*:}}" || status=1
done
echo "link: shots in $shots (contact.png)"
exit $status
