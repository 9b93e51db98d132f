#!/usr/bin/env bash
# Starts the dev-service in the background and waits until it answers.
# Usage: service.sh start PORT [test] -> prints the pid; service.sh stop PID
set -euo pipefail
cd "$(dirname "$0")/.."

case ${1:-} in
  start)
    port=$2
    mode=${3:-}
    log=/tmp/quorvel-dev-service-$port.log
    (cd dev-service && exec env PORT="$port" QUORVEL_TEST_MODE=$([[ $mode == test ]] && echo 1 || echo 0) \
      EXPORT_DIR="$PWD/../web/out" node --import tsx src/main.ts) >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      if curl -s -o /dev/null "http://127.0.0.1:$port/api/tasks"; then echo "$pid"; exit 0; fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    echo "dev-service did not start on port $port:" >&2
    cat "$log" >&2
    exit 1
    ;;
  stop)
    kill "$2" 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 start PORT [test] | stop PID" >&2
    exit 2
    ;;
esac
