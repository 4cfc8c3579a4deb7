#!/usr/bin/env bash
# `./dev run` itself, over the programs of the build under test, offscreen:
# the sample service starts, the window comes up on it and stays up, and
# ending the run either way (the window closes, or Ctrl-C reaches the
# command) stops the service and leaves no process behind.
#
#   bash tests/dev/dev_run_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

source_dir=$1
export RUZIDUZ_BUILD_DIR=$2
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
dev_pid=""
cleanup() {
  # A failed check may leave the run going: end its whole session.
  [[ -n $dev_pid ]] && pkill -KILL -s "$dev_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  echo "--- ./dev run said:" >&2
  cat "$work/dev.log" >&2
  exit 1
}

# Polls every 50 ms for at most $1 seconds until the command succeeds.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 20))
  for ((i = 0; i < tries; ++i)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# The pid of the child of ./dev whose command name is $1, or nothing.
child_named() { ps -o pid= -o comm= --ppid "$dev_pid" | awk -v name="$1" '$2 == name {print $1}'; }
have_children() { [[ -n $(child_named ruziduz) && -n $(child_named sample-service) ]]; }
session_empty() { [[ -z $(ps -o pid= -s "$dev_pid") ]]; }
gone() { ! kill -0 "$1" 2>/dev/null; }
service_line() { grep -q "sample ranking service on 127.0.0.1:[0-9]" "$work/dev.log"; }

for case_name in "window closed" "Ctrl-C"; do
  # A session of its own, as a terminal would give it: every process of the
  # run carries its id, so none can slip away unseen. A command started in
  # the background of a script ignores SIGINT, which a terminal's would not.
  setsid env --default-signal=INT "$source_dir/dev" run >"$work/dev.log" 2>&1 </dev/null &
  dev_pid=$!

  wait_for 60 service_line || fail "no service line within 60 s"
  wait_for 60 have_children || fail "the window and the service did not both start"
  window=$(child_named ruziduz)
  service=$(child_named sample-service)
  port=$(sed -n 's/^sample ranking service on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/dev.log")

  # The window is pointed at the service it was started with.
  tr '\0' '\n' <"/proc/$window/environ" | grep -qx "http_proxy=http://127.0.0.1:$port" ||
    fail "the window's http_proxy is not the service at port $port"
  (exec 3<>"/dev/tcp/127.0.0.1/$port") || fail "the service does not accept on port $port"

  # Up, and still up two seconds later: a window that fails at start-up
  # would have gone by then.
  for ((i = 0; i < 40; ++i)); do
    kill -0 "$window" 2>/dev/null || fail "the window ended by itself"
    kill -0 "$service" 2>/dev/null || fail "the service ended by itself"
    sleep 0.05
  done

  case $case_name in
    "window closed") kill -TERM "$window" ;;
    "Ctrl-C") kill -INT -- "-$dev_pid" ;;
  esac
  wait_for 30 gone "$dev_pid" || fail "./dev run did not end within 30 s"
  wait "$dev_pid" 2>/dev/null || true
  wait_for 10 gone "$service" || fail "the service outlived the run"
  wait_for 10 session_empty || fail "left behind: $(ps -o pid=,comm= -s "$dev_pid")"
  echo "$case_name: service on port $port, window $window; all gone after the run"
  dev_pid=""
done
