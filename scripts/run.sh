#!/usr/bin/env bash
# Opens the app: the dev-service on 8788 unless something already listens there, then the shell.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display: run it under a virtual one, for example: xvfb-run -a make run"
  exit 1
fi

pid=""
if ! curl -s -o /dev/null http://127.0.0.1:8788/api/tasks; then
  pid=$(bash scripts/service.sh start 8788)
  echo "dev-service started on http://127.0.0.1:8788 (demo account: demo@quorvel.app / Demo-password-1)"
  trap 'bash scripts/service.sh stop "$pid"' EXIT
fi
"$build_dir/native/quorvel"
