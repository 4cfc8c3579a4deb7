#!/usr/bin/env bash
# The Win32 window's own menu under Wine (window_menu_test.exe), on a private
# X server, with a stand-in xdg-open first on PATH: Wine's browser for an
# .html file hands it to xdg-open, which here writes down what it was given.
# Usage: window_menu_test.sh WINDOW_MENU_TEST_EXE WINE_RUN WINEPREFIX
set -euo pipefail
test_exe=$1 wine_run=$2
export RUZIDUZ_WINEPREFIX=$3
. "$(dirname "$0")/wine_window.sh"
work=$(mktemp -d)
start_xvfb "$work"
trap 'kill $XVFB_PID 2>/dev/null; WINEPREFIX=$RUZIDUZ_WINEPREFIX wineserver -k 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
link_chinese_fonts "$wine_run" "$RUZIDUZ_WINEPREFIX"

mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened.log"
SCRIPT
chmod +x "$work/bin/xdg-open"
: >"$work/opened.log"
export PATH=$work/bin:$PATH
# The log as the Windows program reads it: through Wine's Z: drive.
export RUZIDUZ_TEST_OPEN_LOG="Z:${work//\//\\}\\opened.log"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A Windows desktop maps .html to its browser; a Wine prefix made without
# Gecko has Wine's browser command but no mapping of the extension to it.
"$wine_run" reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null
"$wine_run" "$test_exe"
