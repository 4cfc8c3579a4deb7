#!/usr/bin/env bash
# ruziduz-cli.exe under Wine against the Linux ruziduz-cli in the same run:
# the same list of one-page domains from the same sample service at -j 8,
# pages a second each and their ratio (Wine's start, some 0.1-1.5 s, is
# inside the Windows figure and measured alone too); then the sizes of the
# setup program and the zip. Skipped without a Windows build (./dev windows).
# Usage: bench/windows_cli.sh BUILD_DIR [DOMAINS]   (DOMAINS: 5000)
set -euo pipefail
build=$1 domains=${2:-5000}
here=$(cd "$(dirname "$0")" && pwd)
windows=${RUZIDUZ_WINDOWS_BUILD:-$here/../build/windows}
if [[ ! -f $windows/bin/ruziduz-cli.exe ]]; then
  echo "no Windows build in $windows (./dev windows makes one): skipped"
  exit 0
fi
wine_run=$here/../packaging/windows/wine-run.sh
. "$here/../tests/windows/sample_service.sh"
start_sample_service "$build/bin"
# short-N.test is a domain of one page.
seq 1 "$domains" | sed 's/.*/short-&.test/' >"$WORK/domains.txt"

seconds() { # seconds COMMAND...: the wall time of one run, output discarded
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk "BEGIN { print $end - $start }"
}

"$wine_run" "$windows/bin/ruziduz-cli.exe" --version >/dev/null # a warm Wine
wine_start=$(seconds "$wine_run" "$windows/bin/ruziduz-cli.exe" --version)
linux=$(seconds "$build/bin/ruziduz-cli" -q --no-db -j 8 "$WORK/domains.txt")
windows_run=$(seconds "$wine_run" "$windows/bin/ruziduz-cli.exe" -q --no-db -j 8 "$WORK/domains.txt")
awk -v n="$domains" -v l="$linux" -v w="$windows_run" -v s="$wine_start" 'BEGIN {
  printf "pages at -j 8: %d\n", n
  printf "Linux ruziduz-cli:           %8.0f pages/s (%.2f s)\n", n / l, l
  printf "ruziduz-cli.exe under Wine:  %8.0f pages/s (%.2f s, of which Wine start %.2f s)\n", n / w, w, s
  printf "ratio Windows/Linux:         %8.2f\n", l / w
}'
for package in "$windows"/ruziduz-*-setup.exe "$windows"/ruziduz-*-windows-x64.zip; do
  [[ -f $package ]] || continue
  awk -v name="$(basename "$package")" -v size="$(stat -c %s "$package")" \
    'BEGIN { printf "%-40s %6.2f MB (goal: under 10 MB)\n", name, size / 1e6 }'
done
