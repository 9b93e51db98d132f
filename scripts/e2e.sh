#!/usr/bin/env bash
# The browser tests: a dev-service started for tests, Debian's Chromium driven by playwright-core.
# E2E_CONCURRENCY spec files run at once (2). Usage: e2e.sh [SPEC_FILE...] (every spec file by default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

port=${E2E_PORT:-8799}
log_dir=${QUORVEL_LOG_DIR:-$root/build/logs}
mkdir -p "$log_dir"
browser_pid=""
# What every spec file would compute alike (the harness bundles, the stylesheet), computed once for the run.
export E2E_CACHE_DIR
E2E_CACHE_DIR=$(mktemp -d)
cleanup() {
  bash "$root/scripts/service.sh" stop "${pid:-}"
  [[ -n $browser_pid ]] && kill "$browser_pid" 2>/dev/null || true
  rm -rf "$E2E_CACHE_DIR"
}
trap cleanup EXIT
pid=$(bash scripts/service.sh start "$port" test)

# With E2E_SHARED_BROWSER=1 one Chromium serves every spec file, which connect to it instead of starting their
# own; it stops when this script's end closes its input, however the script ends. Off by default: on a loaded
# machine the one process relaying every page's traffic has been seen to slow navigations past their timeouts.
if [[ ${E2E_SHARED_BROWSER:-0} == 1 ]]; then
  endpoint_file=$log_dir/e2e-browser-$port.endpoint
  browser_log=$log_dir/e2e-browser-$port.log
  rm -f "$endpoint_file"
  exec {browser_input}> >(cd web && exec node --import tsx e2e/support/browser-server.ts >"$endpoint_file" 2>"$browser_log")
  browser_pid=$!
  for _ in $(seq 1 300); do
    [[ -s $endpoint_file ]] && break
    kill -0 "$browser_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s $endpoint_file ]] || { echo "e2e: the shared Chromium did not start (log: $browser_log):" >&2; cat "$browser_log" >&2; exit 1; }
  export E2E_BROWSER_WS
  E2E_BROWSER_WS=$(head -n1 "$endpoint_file")
fi

export E2E_SERVICE_URL="http://127.0.0.1:$port"
cd web
# Every spec file, or those named (relative to web/).
if (($#)); then specs=("$@"); else mapfile -t specs < <(find e2e -name '*.spec.ts' | sort); fi
node --import tsx --test --test-reporter=spec --test-concurrency="${E2E_CONCURRENCY:-2}" "${specs[@]}"
