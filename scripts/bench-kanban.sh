#!/usr/bin/env bash
# The kanban benchmark: the board against the same cards as plain lists, in Chromium against a dev-service
# started for the run (see web/bench/kanban-bench.ts). BENCH_SIZES and BENCH_RUNS narrow it down.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
port=${BENCH_PORT:-8797}
pid=$(bash scripts/service.sh start "$port" test)
trap 'bash "$root/scripts/service.sh" stop "$pid"' EXIT
export E2E_SERVICE_URL="http://127.0.0.1:$port"
cd web
node --import tsx bench/kanban-bench.ts
