#!/usr/bin/env bash
# The list pages' benchmark: /kanban, /backlog, the rail's backlog panel, /daily-planning and /daily-wrapup
# in Chromium against a dev-service started for the run, at 200, 2,000 and 10,000 tasks (see
# web/bench/ui-bench.ts). It serves web/out: build the export first. BENCH_SIZES, BENCH_PAGES and
# BENCH_RUNS narrow it down.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
port=${BENCH_PORT:-8797}
pid=$(bash scripts/service.sh start "$port" test)
trap 'bash "$root/scripts/service.sh" stop "$pid"' EXIT
export E2E_SERVICE_URL="http://127.0.0.1:$port"
echo "machine load: $(uptime)"
cd web
node --import tsx bench/ui-bench.ts
