#!/usr/bin/env bash
# Runs the SDL window back end's real-server test (buttons_xvfb) under its own Xvfb.
#   buttons.sh PROGRAM
# Status 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "buttons: $tool is not installed; skipped"; exit 77; }
done
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d /tmp/qvbuttons.XXXXXX)
xpid="" gpid=""
trap finish EXIT
startxvfb "$work/xvfb.log" || exit 1
QV_INSTANCE_TAG="buttons${DISPLAY#:}" SDL_AUDIODRIVER=dummy "$1" --gtest_filter='XButtons.*' || exit 1
# The pointer on screens larger than the game's, where its pictures are shown scaled.
for screen in 1024x768 1280x1024; do
  kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  xpid=""
  startxvfb "$work/xvfb.log" "$screen" || exit 1
  QV_INSTANCE_TAG="buttons${DISPLAY#:}" SDL_AUDIODRIVER=dummy "$1" --gtest_filter='XPointer.*' ||
    exit 1
done
