#!/usr/bin/env bash
# Starts the dev-service in the background and waits until it answers.
# Usage: service.sh start PORT [test] -> prints the pid; service.sh stop PID
# Its output goes to QUORVEL_LOG_DIR (the checkout's build/logs by default), one log per port.
set -euo pipefail
cd "$(dirname "$0")/.."

case ${1:-} in
  start)
    port=$2
    mode=${3:-}
    log_dir=${QUORVEL_LOG_DIR:-$PWD/build/logs}
    mkdir -p "$log_dir"
    log=$log_dir/dev-service-$port.log
    (cd dev-service && exec env PORT="$port" QUORVEL_TEST_MODE=$([[ $mode == test ]] && echo 1 || echo 0) \
      EXPORT_DIR="$PWD/../web/out" node --import tsx src/main.ts) >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
      if curl -s -o /dev/null "http://127.0.0.1:$port/api/tasks"; then echo "$pid"; exit 0; fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    echo "dev-service did not start on port $port (log: $log):" >&2
    cat "$log" >&2
    exit 1
    ;;
  log)
    echo "${QUORVEL_LOG_DIR:-$PWD/build/logs}/dev-service-$2.log"
    ;;
  stop)
    kill "$2" 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 start PORT [test] | log PORT | stop PID" >&2
    exit 2
    ;;
esac
