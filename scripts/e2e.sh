#!/usr/bin/env bash
# The browser tests: a dev-service started for tests, Debian's Chromium driven by playwright-core.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

port=${E2E_PORT:-8799}
pid=$(bash scripts/service.sh start "$port" test)
trap 'bash "$root/scripts/service.sh" stop "$pid"' EXIT

export E2E_SERVICE_URL="http://127.0.0.1:$port"
cd web
mapfile -t specs < <(find e2e -name '*.spec.ts' | sort)
node --import tsx --test --test-reporter=spec --test-concurrency=2 "${specs[@]}"
