#!/usr/bin/env bash
# Prints the folder that keeps what the Windows build reuses from run to run
# outside any checkout (the libraries' prefixes, the Wine prefix), creating
# it: RUZIDUZ_CACHE when set, else /var/cache/ruziduz when it can be written,
# else ~/.cache/ruziduz. A fresh clone on the same machine finds the same one.
set -euo pipefail
if [[ -n ${RUZIDUZ_CACHE:-} ]]; then
  cache=$RUZIDUZ_CACHE
elif mkdir -p /var/cache/ruziduz 2>/dev/null && [[ -w /var/cache/ruziduz ]]; then
  cache=/var/cache/ruziduz
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/ruziduz
fi
mkdir -p "$cache"
echo "$cache"
