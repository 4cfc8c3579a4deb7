#!/usr/bin/env bash
# The store's subcommands over two runs of N domains: time and peak memory
# (store_queries_bench.py says how each figure is taken).
# Usage: bench/store_queries_bench.sh BUILD_DIR [N]  (N: 20,000 unless given)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [N]}
exec python3 "$(dirname "$0")/store_queries_bench.py" "$build" "${2:-20000}"
