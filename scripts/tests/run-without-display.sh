#!/usr/bin/env bash
# `make run` without a display: the message at once, and no install or build step before it.
# Every tool a step would call is replaced by one that notes the call.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
for tool in cmake ninja npx npm node apt-get sudo dpkg-query curl; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

start=$(date +%s%N)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" \
  make -C "$repo" --no-print-directory run BUILD_DIR="$work/build" >"$work/out" 2>&1 || status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))

fail() { echo "FAIL: $*"; echo "--- output"; cat "$work/out"; [[ -f $work/calls ]] && { echo "--- calls"; cat "$work/calls"; }; exit 1; }
((status != 0)) || fail "make run succeeded without a display"
grep -q "no display" "$work/out" || fail "no word about the missing display"
grep -q "xvfb-run -a make run" "$work/out" || fail "no word about how to get a display"
[[ ! -f $work/calls ]] || fail "a step ran before the display check"
[[ ! -e $work/build ]] || fail "the build folder was made"
grep -q "==" "$work/out" && fail "a step was announced"
((elapsed_ms < 5000)) || fail "took ${elapsed_ms} ms"
echo "make run without a display: refused in ${elapsed_ms} ms, nothing built"

# With a display, the same check lets the build go on.
DISPLAY=:99 bash "$repo/scripts/run.sh" --check-display || fail "the check refused a display"
WAYLAND_DISPLAY=wayland-0 bash -c 'unset DISPLAY; bash "$0" --check-display' "$repo/scripts/run.sh" || fail "the check refused a Wayland display"
