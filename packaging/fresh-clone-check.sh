#!/usr/bin/env bash
# The README's commands on a clean machine: a fresh clone of this checkout's
# HEAD in a clean Debian 12 chroot, where
#   1. `./dev test` installs what it needs, builds and runs every test;
#   2. `./dev run` builds the window and the sample service and runs them,
#      in Qt's offscreen platform, for 40 s.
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

step "2. ./dev run, offscreen, for 40 s"
status=0
in_root env QT_QPA_PLATFORM=offscreen sh -c 'cd /root/ruziduz && timeout 40 ./dev run </dev/null' \
  >"$work/run.log" 2>&1 || status=$?
grep -q '^sample ranking service on 127\.0\.0\.1:' "$work/run.log" ||
  { tail -40 "$work/run.log"; fail "./dev run did not start the sample service, see $work/run.log"; }
# timeout ends a run that still went after 40 s with 124; anything else means
# the window or the build ended it first.
((status == 124)) || { tail -40 "$work/run.log"; fail "./dev run ended with $status before 40 s"; }
echo "  the window and the sample service ran for 40 s"

printf '\nfresh-clone-check: passed\n'
