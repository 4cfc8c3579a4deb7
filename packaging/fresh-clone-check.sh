#!/usr/bin/env bash
# The README's commands on a clean machine: a fresh clone of this checkout's
# HEAD in a clean Debian 12 chroot, where
#   1. `./dev test` installs what it needs, builds and runs every test;
#   2. `./dev run` builds the window and the sample service and runs them,
#      in Qt's offscreen platform, for 40 s from the moment they are up.
#
#   bash packaging/fresh-clone-check.sh [WORK]
#
# WORK (build/fresh-clone-check) keeps the debootstrapped system as a tarball
# and the logs. Only what is committed is cloned. RUZIDUZ_SKIP_WINDOWS=1 is
# handed to `./dev test` in the chroot, as on a quick local run. Needs root
# and debootstrap.
set -euo pipefail

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
work=$(realpath -m "${1:-$repo/build/fresh-clone-check}")
# shellcheck source=packaging/chroot.sh
source "$repo/packaging/chroot.sh"
fail() { chroot_fail "$@"; }
step() { printf '\n== %s\n' "$*"; }

step "0. a clean Debian 12 and a fresh clone of $(git -C "$repo" rev-parse --short HEAD)"
chroot_prepare "$work"
git clone -q --no-local "$repo" "$root/root/ruziduz"
# CI finds the shared notes beside its clone; so does this one.
[[ -d $repo/../shared ]] && cp -r "$repo/../shared" "$root/root/shared"

step "1. ./dev test"
in_root env CI=true ${RUZIDUZ_SKIP_WINDOWS:+RUZIDUZ_SKIP_WINDOWS=1} \
  sh -c 'cd /root/ruziduz && ./dev test </dev/null' >"$work/test.log" 2>&1 ||
  { tail -40 "$work/test.log"; fail "./dev test, see $work/test.log"; }
grep -E '^[0-9]+% tests passed|tests? (passed|failed)' "$work/test.log" | tail -3 | sed 's/^/  /'

step "2. ./dev run, offscreen, for 40 s once the window is up"
in_root env QT_QPA_PLATFORM=offscreen sh -c 'cd /root/ruziduz && exec ./dev run </dev/null' \
  >"$work/run.log" 2>&1 &
run=$!
# ./dev run builds the release programs first: the 40 s count from the
# moment it has started the service and the window.
until grep -q '^sample ranking service on 127\.0\.0\.1:' "$work/run.log"; do
  kill -0 "$run" 2>/dev/null ||
    { tail -40 "$work/run.log"; fail "./dev run ended before it started the service, see $work/run.log"; }
  sleep 1
done
for _ in $(seq 40); do
  kill -0 "$run" 2>/dev/null || { tail -40 "$work/run.log"; fail "./dev run ended within 40 s, see $work/run.log"; }
  sleep 1
done
# As Ctrl-C would: ./dev run ends the window and the service with it.
kill -TERM "$run"
wait "$run" || true
echo "  the window and the sample service ran for 40 s"

printf '\nfresh-clone-check: passed\n'
