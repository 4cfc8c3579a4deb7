#!/usr/bin/env bash
# The fetch policy against a limiting service (nginx limit_req, 50 requests a
# second per client address): ruziduz-cli direct and through three proxies,
# and curl --parallel --retry 5 as the peer (fetch_policy.py says how each
# figure is taken).
# Usage: bench/fetch_policy.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
exec python3 "$(dirname "$0")/fetch_policy.py" "$build"
