#!/usr/bin/env bash
# Opens the app: the dev-service on 8788 unless something already listens there, then the shell.
# Usage: run.sh --check-display (exits 1 with the way to get one when there is no display) | run.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "make run: no display to open the app on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run it from a desktop session, or under a virtual display: xvfb-run -a make run" >&2
  exit 1
fi
[[ ${1:-} == --check-display ]] && exit 0

build_dir=${1:-build}
port=8788
url=http://127.0.0.1:$port
pid=""
if curl -s -o /dev/null "$url/api/tasks"; then
  echo "== a dev-service already answers at $url: the app uses that one (its data and log are its own)"
else
  log=$(bash scripts/service.sh log "$port")
  echo "== starting the dev-service at $url (log: $log)"
  pid=$(bash scripts/service.sh start "$port")
  trap 'bash scripts/service.sh stop "$pid"' EXIT
  data=$(sed -n 's/^\[dev-service\] data in //p' "$log" | head -n1)
  echo "   data: ${data:-see the log} (make reset-demo brings the demo data back)"
  echo "   demo account: demo@quorvel.app / Demo-password-1"
fi
echo "== opening the app ($build_dir/native/quorvel); close its window to stop"
"$build_dir/native/quorvel"
