#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine (Debian's `wine` starts wine64
# when there is no 32-bit Wine) in the Wine prefix RUZIDUZ_WINEPREFIX, by
# default "wine" in the cache folder (cache-dir.sh), creating the prefix on
# first use. Concurrent first uses wait for one another, so ctest's parallel
# tests share one prefix safely. Standard streams and the exit status are the
# program's.
set -euo pipefail
if [[ -z ${RUZIDUZ_WINEPREFIX:-} ]]; then
  RUZIDUZ_WINEPREFIX=$("$(dirname "$0")/cache-dir.sh")/wine
fi
export WINEPREFIX=$RUZIDUZ_WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: the programs are plain Win32, and their installers'
# dialogs would stop a fresh prefix's creation.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [[ ! -e $WINEPREFIX/.ruziduz-ready ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [[ ! -e $WINEPREFIX/.ruziduz-ready ]]; then
      wine wineboot --init >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.ruziduz-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
