#!/usr/bin/env bash
# Renders the Windows window (ruziduz.exe) under Wine on a private Xvfb
# server into a PNG, title bar and frame included, with the screen at DPI
# dots per inch (default 96, Windows' 100%; 144 is 150%).
#
#   bash docs/windows-screenshot.sh <ruziduz.exe> <out.png> [DPI]
#
# Wine draws title bars only inside a desktop of its own (explorer
# /desktop), so the program runs in one and the picture is the window's
# outer rectangle in it. Wine's prefix is RUZIDUZ_WINEPREFIX, by default
# the one packaging/windows/wine-run.sh keeps at 96 dots per inch and one of
# its own beside it at any other, since the dots per inch are the prefix's.
set -euo pipefail

exe=$(realpath "$1")
out=$2
dpi=${3:-96}
root=$(cd "$(dirname "$0")/.." && pwd)
wine_run=$root/packaging/windows/wine-run.sh
. "$root/tests/windows/wine_window.sh"
prefix=$("$root/packaging/windows/cache-dir.sh")/wine
[[ $dpi == 96 ]] || prefix+=-$dpi
export RUZIDUZ_WINEPREFIX=${RUZIDUZ_WINEPREFIX:-$prefix}
caption='^Ruziduz网站关键词提取工具$'

work=$(mktemp -d)
XVFB_PID="" app_pid=""
# wait gives a killed program's signal as its status, which set -e would take
# as a failure and stop on, leaving the X server running for the next picture.
stop() {
  [[ -n $1 ]] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$app_pid"
  stop "$XVFB_PID"
  rm -rf "$work"
}
trap cleanup EXIT

# Room for the window at 200%.
start_xvfb "$work" 1600x1200
link_chinese_fonts "$wine_run" "$RUZIDUZ_WINEPREFIX"
set_screen_dpi "$wine_run" "$dpi"
desktop=$((600 * dpi / 96))
"$wine_run" explorer "/desktop=ruziduz,${desktop}x${desktop}" "$exe" >"$work/app.log" 2>&1 &
app_pid=$!

if ! window=$(wait_for_window "$caption" 120); then
  echo "windows-screenshot: the window did not appear; program output:" >&2
  cat "$work/app.log" >&2
  exit 1
fi
# The desktop shows the window once it is painted: wait for 编辑框1's white,
# the last control the form creates, to reach the server.
geometry=$(xwininfo -id "$window")
x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
width=$(sed -n 's/.*Width: *//p' <<<"$geometry")
height=$(sed -n 's/.*Height: *//p' <<<"$geometry")
for _ in $(seq 200); do
  pixel=$(import -window root -crop "1x1+$((x + 100))+$((y + 300))" +repage txt:- 2>/dev/null |
    sed -n 2p)
  [[ $pixel == *"#FFFFFF"* ]] && break
  sleep 0.1
done
import -window root -crop "${width}x${height}+${x}+${y}" +repage "$out"
echo "windows-screenshot: $out (${width}x${height})"

# Esc ends the program and with it Wine's desktop.
xdotool windowfocus --sync "$window" key Escape
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
