#!/usr/bin/env bash
# Start-up time and memory of the shell beside a one-window WebKitGTK program
# that loads a blank page the same way. Time: from the process's start until
# "main" has finished loading its page. Memory: the PSS of the program and of
# every process it started (the WebKit web and network processes), once all
# its windows have loaded. Runs inside scripts/test-env.sh (display, D-Bus).
# Usage: bench-startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}

descendants() {
  local pid=$1 child
  echo "$pid"
  for child in $(ps -o pid= --ppid "$pid"); do descendants "$child"; done
}

pss_kib() {
  local total=0 pid value
  for pid in $(descendants "$1"); do
    value=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
    total=$((total + ${value:-0}))
  done
  echo "$total"
}

# One run: prints "<milliseconds to load> <PSS KiB>".
measure() {
  local program=$1 out start_ns loaded_ns pid memory
  out=$(mktemp)
  export XDG_DATA_HOME
  XDG_DATA_HOME=$(mktemp -d)
  start_ns=$(date +%s%N)
  "$program" >"$out" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 600); do
    grep -q '^ready$' "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! grep -q '^ready$' "$out"; then
    kill "$pid" 2>/dev/null || true
    echo "bench: $program never finished loading" >&2
    return 1
  fi
  sleep 1 # let the web processes settle before reading their memory
  memory=$(pss_kib "$pid")
  loaded_ns=$(awk '/^loaded / { print $2 }' "$out")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$out" "$XDG_DATA_HOME"
  echo "$(( (loaded_ns - start_ns) / 1000000 )) $memory"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A time memory
for name in quorvel_startup_bench quorvel_minimal_webview; do
  results=()
  for _ in $(seq 1 "$runs"); do results+=("$(measure "$build/native/$name")"); done
  time[$name]=$(printf '%s\n' "${results[@]}" | awk '{ print $1 }' | median)
  memory[$name]=$(printf '%s\n' "${results[@]}" | awk '{ print $2 }' | median)
done

shell=quorvel_startup_bench
minimal=quorvel_minimal_webview
printf 'start-up until "main" has loaded (median of %d): shell %d ms, minimal %d ms, ratio %.2f\n' "$runs" \
  "${time[$shell]}" "${time[$minimal]}" "$(awk -v a="${time[$shell]}" -v b="${time[$minimal]}" 'BEGIN { print a / b }')"
printf 'memory (PSS, all processes; median of %d): shell %.1f MiB with 3 windows, minimal %.1f MiB with 1, ratio %.2f\n' "$runs" \
  "$(awk -v a="${memory[$shell]}" 'BEGIN { print a / 1024 }')" "$(awk -v a="${memory[$minimal]}" 'BEGIN { print a / 1024 }')" \
  "$(awk -v a="${memory[$shell]}" -v b="${memory[$minimal]}" 'BEGIN { print a / b }')"
