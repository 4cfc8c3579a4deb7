#!/usr/bin/env bash
# Renders the main window under a private Xvfb server into a PNG, at Qt's
# scale SCALE (QT_SCALE_FACTOR, default 1: 1.5 draws it as a desktop set to
# 150% does).
#
#   bash docs/screenshot.sh <ruziduz binary> <out.png> [SCALE]
#
# Xvfb runs without a window manager, so the picture is the window's client
# area: the form exactly as the program lays it out.
set -euo pipefail

binary=$1
out=$2
scale=${3:-1}
display=:99
caption='Ruziduz网站关键词提取工具'

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
# wait gives a killed program's signal as its status, which set -e would take
# as a failure and stop on, leaving the X server running for the next picture.
stop() {
  [[ -n $1 ]] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$app_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# -noreset: the probe below is the server's only client, and a server resets
# (refusing connections a moment) when its last client leaves.
# Large enough for the window at 200%.
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.05
done

DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$binary" >"$work/app.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 200); do
  window=$(DISPLAY=$display xdotool search --name "$caption" 2>/dev/null | head -n 1) || true
  [[ -n $window ]] && break
  sleep 0.05
done
if [[ -z $window ]]; then
  echo "screenshot: the window did not appear; program output:" >&2
  cat "$work/app.log" >&2
  exit 1
fi
# Let the first paint reach the server.
sleep 0.5

eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
DISPLAY=$display import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "screenshot: $out (${WIDTH}x${HEIGHT})"
