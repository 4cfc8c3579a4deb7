# Sourced by the Windows tests: start_sample_service LINUX_BIN starts the
# Linux sample service on a free port, leaves its address in http_proxy
# (which the Windows programs under Wine read too) and stops it when the
# script exits, with the temporary folder WORK.
start_sample_service() {
  local fifo line
  WORK=$(mktemp -d)
  fifo=$WORK/service.fifo
  mkfifo "$fifo"
  "$1/sample-service" --port 0 >"$fifo" &
  SERVICE_PID=$!
  trap 'kill $SERVICE_PID 2>/dev/null; wait $SERVICE_PID 2>/dev/null; rm -rf "$WORK"' EXIT
  read -r line <"$fifo"
  rm -f "$fifo"
  export http_proxy=http://127.0.0.1:${line##*:}
}
