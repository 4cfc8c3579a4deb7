#!/usr/bin/env bash
# ruziduz-cli against the Python scraper a user would write, over the sample
# service: latency-bound, throughput-bound and memory figures, and the run
# with hanging domains against its floor, in one run
# (cli_batch.py says how each is taken).
# Usage: bench/cli_batch.sh BUILD_DIR [PART...]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
exec python3 "$(dirname "$0")/cli_batch.py" "$@"
