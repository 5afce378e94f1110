#!/usr/bin/env bash
# Every file the program reads, damaged in turn, on both renderers: for each case a tree
# whose files are the install tree's but for the case's files, spoiled copies (64 bytes
# flipped in the middle, or cut to half), the program started there in a window under an
# Xvfb of its own, and a quick start asked for from the main menu. Each case is bounded in
# wall-clock time (a loaded machine stretches a count of tries) and ends in one of:
#   plays      the game started and its play went on while keys were pressed (judge its shot)
#   named      the program named the file (or its folder) and went back to its menus
#   named-exit the program named the file and ended (a start-up file)
#   no-name    the game did not start, or the program ended, without naming the file
#   hang       no main menu, or neither a game nor the menu, within the bound
#   silent     the program ended without a word
# Similar files (all the park archives of a renderer, all the music, ...) are one case.
# Cases of art the other renderer reads (z... for software, x... for the 3D card) run on
# their own renderer only. The table goes to OUT/table.txt, each case's shot and log to OUT.
# A long run: some thirty seconds a case, a few hundred cases; PARTS runs share the cases
# out (part K of N takes every N-th), each on its own display.
#
#   damagesweep.sh BIN INSTALL OUT [K/N] [CASE-PATTERN]
#
# SWEEP_RENDERERS (card, soft or both, the default) and SWEEP_DAMAGES (flip, cut or both)
# narrow the run.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/xvfb/xvfb.sh"
export LSAN_OPTIONS="suppressions=$here/../tests/xvfb/lsan.supp:print_suppressions=0"
part=${4:-1/1}
pattern=${5:-.}
mkdir -p "$3"
out=$(realpath "$3")
begin "sweep${part%/*}" "$1" "$2" "$3/part${part%/*}" "$here/../tests/golden"
trap finish EXIT
# A case goes on when the window is gone: its end is classified, never the sweep's (the
# shared functions' fail answers 1 here, and a shot may fail).
fail() {
  echo "$name: $*" >&2
  return 1
}
shot() {
  findwindow && xwd -silent -id "$window" -out "$work/shot.xwd" &&
    "$bin/roadshot" png "$work/shot.xwd" "$shots/$1.png"
}
startxvfb "$work/xvfb.log" || exit 1
export QV_TRACE_PLAY=1

# The cases: NAME RENDERERS FOLDER-KEY GLOB. RENDERERS is "card soft", "card" or "soft".
cases() {
  cat <<'EOF'
vortik card VORTIKPATH vortika.so
aitables both DATAPATH Z*.AIT
motion both DATAPATH bb99mot.mot
motionx both DATAPATH bb99motx.mot
femotion both DATAPATH fe99mot.mot
ypmotion both DATAPATH yp*.mot
hudfonts both DATAPATH font*.ffn
teamstxt both DATAPATH teams.txt
credits both DATAPATH zcredits.dat
derbycam both DATAPATH zderbcam.*
gamecamdef both DATAPATH zgamecam.def
gamecampha both DATAPATH zgamecam.pha
fetext both DATAPATH zfetext.*
flyins both DATAPATH zflyins.bin
lineupcards both DATAPATH zlc_vrhp.dat
players both DATAPATH zplayers.att
schedules both DATAPATH zs*n*.bin
fepictures both FRONTENDPATH *.fsh
fefonts both FRONTENDPATH *.ffn
febigmenu both FRONTENDPATH zgsetup.big
febigother both FRONTENDPATH z[a-fh-z]*.big
movies both INTROPATH *
music both MUSICPATH *
pa both PAPATH *
photos both PHOTOPATH *
sfxbank both SFXPATH ZSNDBANK.GEN
sfxfront both SFXPATH ZSNDFRNT.GEN
crowdorc both SFXPATH zcrowd.orc
crowdbank both SFXPATH zsndcrwd.gen
speech both PBYPPATH *
stadinfo both STADINFOPATH *
support both SUPPORTPATH *
softparks soft SOFTWARESTADPATH z[a-z][a-z][a-z][a-z].viv
softfields soft SOFTWARESTADPATH field*.qfs
softfieldsbut1 soft SOFTWARESTADPATH field0[2-9a-c].qfs
softskies soft SOFTWARESTADPATH zback*.fsh
softingame soft SOFTWARESTADPATH zingame.qfs
softuniforms soft SOFTWARETEAMPATH zytm*.qfs
softheads soft SOFTWARETEAMPATH zhead.fsh
cardparks card VORTIKSTADPATH x[a-z][a-z][a-z][a-z].viv
cardskies card VORTIKSTADPATH xback*.fsh
cardingame card VORTIKSTADPATH xingame.qfs
carduniforms card VORTIKTEAMPATH xytm*.qfs
cardheads card VORTIKTEAMPATH xhead.fsh
EOF
}

# The folder of a key in the install tree (VORTIKPATH: the driver's folder, VORTIK under
# TARGETPATH).
keyfolder() {
  local key=$1 f suffix=""
  [ "$key" = VORTIKPATH ] && key=TARGETPATH suffix=/VORTIK
  f=$(sed -n "s|^$key: *||p" "$install/install.dat" | tr -d "\r")
  case $f in /*) echo "$f$suffix" ;; *) echo "$install/$f$suffix" ;; esac
}

# linkfolder KEY: the case's tree takes a folder of its own for KEY, links to the tree's
# files, to be spoiled in part; echoes the folder.
linkfolder() {
  local key=$1 from to=$gamefolder/$1 f
  from=$(keyfolder "$key")
  [ "$key" = VORTIKPATH ] && to=$gamefolder/VORTIK
  mkdir -p "$to"
  shopt -s nullglob
  for f in "$from"/*; do ln -s "$f" "$to/"; done
  shopt -u nullglob
  if [ "$key" = VORTIKPATH ]; then
    sed -i "s|^TARGETPATH:.*|TARGETPATH: $gamefolder|" "$gamefolder/install.dat"
  else
    sed -i "s|^$key:.*|$key: $to|" "$gamefolder/install.dat"
  fi
  echo "$to"
}

# The program's lines that can name a damaged file: messages, not the traces.
messages() { grep -av '^\[PLAY\]\|^\[FE\] screen\|^\[FE\] ready' "$log" 2>/dev/null; }

# The first message naming one of the case's files (or its folder's key), else empty.
naming() {
  local f
  for f in "${damaged[@]}"; do
    messages | grep -aiF -m1 -- "$f" && return 0
  done
  return 1
}

# Counts of lines in the log (0 before it is made).
count() {
  local n
  n=$(grep -ac "$1" "$log" 2>/dev/null)
  echo "${n:-0}"
}
playlines() { count '^\[PLAY\]'; }
menus() { count '^\[FE\] screen 2$'; }
alive() { kill -0 "$gpid" 2>/dev/null; }

# The program ended: its status and whether it named the file.
ended() {
  wait "$gpid"
  local status=$?
  gpid=""
  if name=$(naming); then
    result=named-exit detail="status $status: $name"
  elif [ -s "$log" ] && messages | grep -aq .; then
    result=no-name detail="status $status: $(messages | tail -n 1)"
  else
    result=silent detail="status $status"
  fi
}

# One case: NAME RENDERER KEY GLOB HOW.
runcase() {
  local cname=$1 renderer=$2 key=$3 glob=$4 how=$5 f xy x y plays menu t name
  local id="${cname}_${how}_$renderer"
  gamefolder=$work/$id
  rm -rf "$gamefolder"
  userfolder "$gamefolder"
  # The intro movies only in the movies' own case: they hold up every start by seconds.
  [ "$key" = INTROPATH ] || sed -i "s|^INTROPATH:.*|INTROPATH: |" "$gamefolder/install.dat"
  linkfolder DATAPATH >/dev/null
  local folder=$gamefolder/DATAPATH
  [ "$key" = DATAPATH ] || folder=$(linkfolder "$key")
  # The renderer in the options file: four volumes and the 3D card on or off.
  rm -f "$gamefolder/DATAPATH/options.bin"
  perl -e 'print pack("l<5", 96, 96, 96, 96, $ARGV[0])' "$([ "$renderer" = card ] && echo 1 || echo 0)" \
    >"$gamefolder/DATAPATH/options.bin"
  damaged=()
  shopt -s nullglob
  for f in "$folder"/$glob; do
    spoil "$f" "$how"
    damaged+=("$(basename "$f")")
  done
  shopt -u nullglob
  [ "${#damaged[@]}" -gt 0 ] || { echo "$id: no file matches $glob" >>"$out/table.txt"; return; }
  [ "$key" = DATAPATH ] || damaged+=("$folder")
  name=$id
  SECONDS=0
  # The last case's log goes first: its lines are not this start's.
  rm -f "$work/game.log"
  startprogram
  result="" detail=""
  # The main menu within two minutes (the intro movies play first).
  local until=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$until" ]; do
    [ "$(menus)" -ge 1 ] && break
    alive || break
    sleep 0.1
  done
  if ! alive; then
    ended
  elif [ "$(menus)" -lt 1 ]; then
    result=hang detail="no main menu in 120 s"
    shot "${id}_hang" 2>/dev/null
  else
    arrived 2 >/dev/null
    xy=$(cd "$install" && "$bin/roadshot" centre zgsetup gamsetup.fel QUICKSTART)
    read -r x y <<<"$xy"
    menu=$(menus)
    # Quick start, clicked again while neither a game nor a menu came (a lost click).
    for t in $(seq 3); do
      [ "$(playlines)" -gt 0 ] && break
      clickat "$x" "$y" >/dev/null 2>&1
      until=$((SECONDS + 30))
      while [ "$SECONDS" -lt "$until" ]; do
        [ "$(playlines)" -gt 0 ] || [ "$(menus)" -gt "$menu" ] || ! alive && break
        grep -aq '^\[GAME\]' "$log" && break
        sleep 0.1
      done
      grep -aq '^\[GAME\]\|^\[R3D\]' "$log" && break
    done
    # The game: 60 s for it to start playing, then 12 s of keys (swings and pitches).
    until=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$until" ]; do
      [ "$(playlines)" -gt 0 ] || [ "$(menus)" -gt "$menu" ] || ! alive && break
      sleep 0.1
    done
    if ! alive; then
      ended
    elif [ "$(playlines)" -gt 0 ]; then
      plays=$(playlines)
      for _ in $(seq 12); do
        xdotool keydown s sleep 0.05 keyup s 2>/dev/null
        sleep 1
        alive || break
      done
      if ! alive; then
        ended
        result="$result (in play)"
      else
        shot "$id" 2>/dev/null
        if [ "$(playlines)" -gt "$plays" ]; then
          result=plays detail="$(($(playlines) - plays)) play lines in 12 s"
        else
          result=hang detail="the game stands still"
        fi
        if name=$(naming); then detail="$detail; named: $name"; fi
      fi
    elif [ "$(menus)" -gt "$menu" ]; then
      sleep 2
      shot "${id}_menu" 2>/dev/null
      if name=$(naming); then
        result=named detail="$name"
      else
        result=no-name detail="$(messages | tail -n 1)"
      fi
    else
      shot "${id}_hang" 2>/dev/null
      result=hang detail="neither a game nor the menu 60 s after quick start"
    fi
  fi
  if [ -n "$gpid" ]; then
    kill "$gpid" 2>/dev/null
    for _ in $(seq 100); do alive || break; sleep 0.1; done
    kill -9 "$gpid" 2>/dev/null
    wait "$gpid" 2>/dev/null
    gpid=""
  fi
  # No sanitizer or run-time report: a crash is a crash whatever was said before it.
  if grep -aq 'ERROR: AddressSanitizer\|runtime error:\|Segmentation\|Aborted' "$log"; then
    result="$result+crash" detail="$detail; $(grep -a -m1 'ERROR: AddressSanitizer\|runtime error:' "$log")"
  fi
  cp "$log" "$shots/$id.log"
  printf '%-14s %-4s %-4s %-10s %4ss  %s\n' "$cname" "$how" "$renderer" "$result" "$SECONDS" \
    "$(echo "$detail" | tr -d '\n' | cut -c1-200)" | tee -a "$out/table.txt"
  rm -rf "$gamefolder"
}

k=${part%/*} n=${part#*/} i=0
while read -r cname renderers key glob; do
  [[ $cname =~ $pattern ]] || continue
  [ "$renderers" = both ] && renderers="card soft"
  for renderer in $renderers; do
    [[ " ${SWEEP_RENDERERS:-card soft} " == *" $renderer "* ]] || continue
    for how in ${SWEEP_DAMAGES:-flip cut}; do
      i=$((i + 1))
      [ $(((i - 1) % n + 1)) -eq "$k" ] || continue
      runcase "$cname" "$renderer" "$key" "$glob" "$how"
    done
  done
done < <(cases)
