#!/usr/bin/env bash
# One list shared by three programs, each through its own address, against
# nginx limiting each address to 50 requests a second, beside one program
# with the three proxies (shared_harvest.py says how each figure is taken).
# Usage: bench/shared_harvest.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
exec python3 "$(dirname "$0")/shared_harvest.py" "$build"
