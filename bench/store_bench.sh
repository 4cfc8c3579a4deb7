#!/usr/bin/env bash
# The harvest store's cost and its queries' speed, over the sample service
# (store_bench.py says how each figure is taken).
# Usage: bench/store_bench.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
exec python3 "$(dirname "$0")/store_bench.py" "$build"
