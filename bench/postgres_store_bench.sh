#!/usr/bin/env bash
# The PostgreSQL store's cost and its queries' speed, over the sample service
# and a PostgreSQL 15 server of the benchmark's own (postgres_store_bench.py
# says how each figure is taken).
# Usage: bench/postgres_store_bench.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
exec python3 "$(dirname "$0")/postgres_store_bench.py" "$build"
