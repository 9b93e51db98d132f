#!/usr/bin/env bash
# Vitest under each time zone the day rules are checked in: every test file in UTC, and in the other
# zones the files that deal in days, instants, zones or the clock at all (a file that names none of
# them tells no zone from another; running it again only costs time). With four cores or more the
# passes run side by side, each into a log of its own that is printed whole once all are done, so each
# pass's output, down to its closing summary, stays in one piece; with fewer they run one after the other.
set -uo pipefail
cd "$(dirname "$0")/../web"
zones=(UTC America/Los_Angeles Pacific/Kiritimati)
log_dir=${QUORVEL_LOG_DIR:-$PWD/../build/logs}
mkdir -p "$log_dir"

mapfile -t dated < <(grep -lE 'Date|[Dd]ay|[Zz]one|TZ|date-fns|clock|[Tt]imer|SystemTime|today|[Tt]omorrow|[Ww]eek|[Mm]onth|deadline|scheduled|T[0-9]{2}:[0-9]{2}' \
  $(find app components lib -name '*.test.ts' -o -name '*.test.tsx' | sort))
files_for() { [[ $1 == UTC ]] || printf '%s\n' "${dated[@]}"; }

failed=0
if (($(nproc) >= 4)); then
  pids=()
  for zone in "${zones[@]}"; do
    mapfile -t files < <(files_for "$zone")
    TZ=$zone npx vitest run --reporter=dot "${files[@]}" >"$log_dir/vitest-${zone//\//-}.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!zones[@]}"; do
    wait "${pids[$i]}" || failed=1
    echo "-- TZ=${zones[$i]}"
    cat "$log_dir/vitest-${zones[$i]//\//-}.log"
  done
else
  for zone in "${zones[@]}"; do
    mapfile -t files < <(files_for "$zone")
    if ((${#files[@]})); then echo "-- TZ=$zone (${#files[@]} test files)"; else echo "-- TZ=$zone (every test file)"; fi
    TZ=$zone npx vitest run --reporter=dot "${files[@]}" || failed=1
  done
fi
exit $failed
