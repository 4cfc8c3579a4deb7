#!/usr/bin/env bash
# Renders the HTML report of a small store into a PNG with headless Chromium:
# two runs of ruziduz-cli against the sample service, then `report` of the
# newer one, in English as the README shows it.
#
#   bash docs/report-screenshot.sh <build folder> <out.png>
set -euo pipefail

build=$1
out=$2
work=$(mktemp -d)
service_pid=""
cleanup() {
  [[ -n $service_pid ]] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/port"
"$build/bin/sample-service" --port 0 >"$work/port" &
service_pid=$!
read -r line <"$work/port"
export http_proxy="http://127.0.0.1:${line##*:}"

cli=$build/bin/ruziduz-cli
printf 'b.com\nx.cn\na.com\n' | "$cli" --db "$work/h.db" -q -o "$work/1.txt"
printf 'b.com\nx.cn\na.com\nc.com\npages12.test\nerror500.test\n' |
  "$cli" --db "$work/h.db" -q -o "$work/2.txt" 2>/dev/null || true
"$cli" report --run 2 --lang en --db "$work/h.db" -o "$work/report.html"
HOME=$work chromium --headless=new --no-sandbox --disable-gpu --no-first-run \
  --user-data-dir="$work/profile" --hide-scrollbars --window-size=1100,2000 \
  --screenshot="$work/report.png" "file://$work/report.html" 2>/dev/null
cp "$work/report.png" "$out"
echo "wrote $out"
