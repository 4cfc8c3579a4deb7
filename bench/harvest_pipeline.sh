#!/usr/bin/env bash
# A ranking page read in C++ and in Python on the same page bytes, in one
# run: harvest_bench writes its realistic page to a temporary file, then both
# time that file, taking turns five times so that a slow spell of a shared
# machine hits both alike. The C++ figure is RankingPageReader::Read, the code
# the program runs for every page, with the reader kept from page to page as
# the program keeps it. Both run with the C library's default allocator
# settings, as the program does. Prints the median MB/s of each and the ratio
# C++ / Python.
# Usage: bench/harvest_pipeline.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/harvest_bench" --write_page="$work/page.html"
for turn in 1 2 3 4 5; do
  "$build/bin/harvest_bench" --page_file="$work/page.html" \
    --benchmark_filter='BM_PageRead$|BM_ParseOnly|BM_FindScan' \
    --benchmark_format=json >"$work/cpp$turn.json"
  python3 "$here/page_pipeline.py" "$work/page.html" 1 >"$work/python$turn.txt"
done

python3 - "$work" "$(stat -c %s "$work/page.html")" <<'PY'
import glob, json, statistics, sys
work, size = sys.argv[1], int(sys.argv[2])
cpp, py = {}, {}
for path in glob.glob(f"{work}/cpp*.json"):
    for b in json.load(open(path))["benchmarks"]:
        cpp.setdefault(b["name"], []).append(b)
for path in glob.glob(f"{work}/python*.txt"):
    for name, value in (line.split() for line in open(path)):
        py.setdefault(name, []).append(float(value))
def rate(name):
    return statistics.median(b["bytes_per_second"] for b in cpp[name]) / 1e6
read, parse, scan = rate("BM_PageRead"), rate("BM_ParseOnly"), rate("BM_FindScan")
py_pipeline = statistics.median(py["python_pipeline_MBps"])
py_regex = statistics.median(py["python_regex_MBps"])
print(f"page: {size} bytes of UTF-8, {int(cpp['BM_PageRead'][0]['keywords'])} keywords "
      f"(Python: {int(py['python_keywords'][0])})")
print(f"{'':32}{'MB/s':>10}")
print(f"{'page read, C++ (Read)':32}{read:10.1f}")
print(f"{'page read, Python':32}{py_pipeline:10.1f}")
print(f"{'regex step, C++':32}{parse:10.1f}")
print(f"{'regex step, Python':32}{py_regex:10.1f}")
print(f"{'find() scan, C++':32}{scan:10.1f}")
print(f"page read C++ / Python: {read / py_pipeline:.1f}x (goal: at least 6x)")
PY
