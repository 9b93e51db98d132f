#!/usr/bin/env bash
# Vitest under each time zone the day rules are checked in. With four cores or more the passes run side by
# side, each into a log of its own that is printed whole once all are done, so each pass's output, down to
# its closing summary, stays in one piece; with fewer they run one after the other.
set -uo pipefail
cd "$(dirname "$0")/../web"
zones=(UTC America/Los_Angeles Pacific/Kiritimati)
log_dir=${QUORVEL_LOG_DIR:-$PWD/../build/logs}
mkdir -p "$log_dir"

failed=0
if (($(nproc) >= 4)); then
  pids=()
  for zone in "${zones[@]}"; do
    TZ=$zone npx vitest run --reporter=dot >"$log_dir/vitest-${zone//\//-}.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!zones[@]}"; do
    wait "${pids[$i]}" || failed=1
    echo "-- TZ=${zones[$i]}"
    cat "$log_dir/vitest-${zones[$i]//\//-}.log"
  done
else
  for zone in "${zones[@]}"; do
    echo "-- TZ=$zone"
    TZ=$zone npx vitest run --reporter=dot || failed=1
  done
fi
exit $failed
