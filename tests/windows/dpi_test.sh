#!/usr/bin/env bash
# The Win32 window's form under Wine with the screen at 96 and at 144 dots
# per inch (form_dpi_test.exe, given the dots per inch it must find), on a
# private X server. Wine takes the screen's dots per inch from the prefix's
# LogPixels value when a program starts.
# Usage: dpi_test.sh FORM_DPI_TEST_EXE WINE_RUN WINEPREFIX
set -euo pipefail
test_exe=$1 wine_run=$2
export RUZIDUZ_WINEPREFIX=$3
. "$(dirname "$0")/wine_window.sh"
work=$(mktemp -d)
# Wine keeps a window within the screen: the form at 144 needs a large one.
start_xvfb "$work" 1600x1200
trap 'kill $XVFB_PID 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
link_chinese_fonts "$wine_run" "$RUZIDUZ_WINEPREFIX"

failed=0
for dpi in 96 144; do
  set_screen_dpi "$wine_run" "$dpi"
  echo "== at $dpi dpi"
  "$wine_run" "$test_exe" "$dpi" || failed=1
done
exit $failed
