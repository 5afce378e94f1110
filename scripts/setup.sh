#!/usr/bin/env bash
# Installs the Debian packages the build, the data builder and the tests need, when any
# is missing. Quiet when everything is there already.
#
# Another install may hold the package manager (a second make started beside the first, an
# upgrade running by itself): the set-up waits for its locks, up to QV_SETUP_WAIT seconds
# (600 unless given), says so once and goes on, looking again at what is still missing (the
# other install may have put it in); when the time is up it names the lock and the process
# that holds it and fails. The tests run it over stand-ins: QV_SETUP_LOCKS (the lock files,
# separated by spaces), QV_SETUP_APT (the command run as apt-get, as the caller) and
# QV_SETUP_QUERY (the command run as dpkg-query).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache mold clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra libcairo2-dev
  sox espeak-ng flite1-dev
  xvfb xdotool x11-apps
)

query=${QV_SETUP_QUERY:-dpkg-query}
apt=${QV_SETUP_APT:-apt-get}
read -r -a locks <<<"${QV_SETUP_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
wait=${QV_SETUP_WAIT:-600}
deadline=$((SECONDS + wait))

findmissing() {
  missing=()
  for p in "${packages[@]}"; do
    if ! "$query" -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
}

# "LOCK is held by process PID (COMMAND)" for the first of the locks that a process holds
# (read from /proc/locks, which lists the package manager's fcntl locks and flock's alike);
# nothing when all are free.
heldlock() {
  local lock dev key pid
  for lock in "${locks[@]}"; do
    [ -e "$lock" ] || continue
    dev=$(stat -L -c %d "$lock")
    key=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) \
      "$(stat -L -c %i "$lock")")
    # Fields: number, kind, mode, access, process, device:inode, range; "->" marks a waiter.
    pid=$(awk -v key="$key" '$2 != "->" && $6 == key { print $5; exit }' /proc/locks)
    [ -n "$pid" ] || continue
    echo "$lock is held by process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo unknown))"
    return
  done
}

# Returns once no lock of the package manager is held; fails the set-up when one still is at
# the deadline.
waitforpackagemanager() {
  local held said=""
  while held=$(heldlock) && [ -n "$held" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "setup: gave up after $wait s waiting for the package manager: $held;" \
        "run make again once it is done (still missing: ${missing[*]})" >&2
      exit 1
    fi
    if [ -z "$said" ]; then
      echo "setup: waiting (up to $wait s) for the package manager: $held"
      said=1
    fi
    sleep 1
  done
}

# Runs apt-get with its output shown; when it fails on a lock another install took meanwhile,
# waits for the package manager and runs it again, up to the deadline. apt-get waits for the
# dpkg locks by itself for the time left, not for the package lists' lock.
aptget() {
  local log status
  log=$(mktemp)
  while :; do
    status=0
    $sudo "$apt" -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" 2>&1 |
      tee "$log" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' "$log" || [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$log"
      return "$status"
    fi
    waitforpackagemanager
  done
}

findmissing
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ -z "${QV_SETUP_APT:-}" ] && [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
waitforpackagemanager
findmissing
[ ${#missing[@]} -eq 0 ] && { echo "setup: the other install put in what was missing"; exit 0; }

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
aptget update -qq
aptget install -y -qq --no-install-recommends "${missing[@]}"
