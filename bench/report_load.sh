#!/usr/bin/env bash
# The report of 10,000 domains × 30 keywords in headless Chromium: the time
# to its load event, against the same keywords as one plain HTML table of
# 300,000 rows (what a report that built every row would load): the report
# the median of three loads, the table (over a minute here) one. A copy of each page gets a line of script that
# writes performance.now() at the load event to the console.
# Usage: bench/report_load.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
if ! command -v chromium >/dev/null; then
  echo "skipped: chromium is missing (Debian: chromium)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/report_bench" --write_report="$work/report.html"
"$build/bin/report_bench" --write_table="$work/table.html"
probe='<script>addEventListener("load",function(){console.log("load-event "+Math.round(performance.now()))})</script>'
for page in report table; do
  sed "s|</body>|$probe</body>|" "$work/$page.html" >"$work/$page-timed.html"
done

# load_ms PAGE LOADS: the median load-event time of LOADS loads.
load_ms() {
  local times=()
  for _ in $(seq "$2"); do
    times+=("$(HOME=$work chromium --headless=new --no-sandbox --disable-gpu --no-first-run \
      --user-data-dir="$work/profile" --enable-logging=stderr --v=0 --dump-dom \
      "file://$work/$1-timed.html" 2>&1 >/dev/null | sed -n 's/.*"load-event \([0-9]*\)".*/\1/p' | head -1)")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$((($2 + 1) / 2))p"
}

report=$(load_ms report 3)
table=$(load_ms table 1)
printf 'report  %8s bytes, load event %6s ms\n' "$(stat -c %s "$work/report.html")" "$report"
printf 'table   %8s bytes, load event %6s ms (every row built)\n' "$(stat -c %s "$work/table.html")" "$table"
awk -v r="$report" -v t="$table" 'BEGIN { printf "report / plain table: %.2f\n", r / t }'
