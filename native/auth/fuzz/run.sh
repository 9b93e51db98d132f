#!/usr/bin/env bash
# Builds the loopback request fuzzer with clang 16 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it.
# Usage: run.sh OUTPUT_DIR [libFuzzer options...], e.g. -runs=20000 or -max_total_time=60.
# Exits 77 (skipped) when clang 16 or its fuzzer runtime is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:?usage: run.sh OUTPUT_DIR [libFuzzer options...]}
shift

source "$root/scripts/fuzz-env.sh"

mkdir -p "$out/callback_request_corpus"
binary=$out/callback_request_fuzz
sources=("$here/callback_request_fuzz.cpp" "$root/native/auth/callback_request.cpp" "$root/platform/core/text_codec.cpp")
if [[ ! -x $binary || -n $(find "${sources[@]}" "$root/native/auth/callback_request.h" "$0" "$root/scripts/fuzz-env.sh" -newer "$binary" 2>/dev/null) ]]; then
  echo "fuzz: building $binary"
  "$compiler" "${fuzz_flags[@]}" \
    -I"$root/native" -I"$root" "${sources[@]}" -o "$binary.tmp"
  mv "$binary.tmp" "$binary"
fi

# A few well-formed redirects to start from; the corpus grows between runs.
seeds=$out/callback_request_seeds
mkdir -p "$seeds"
printf 'GET /callback?code=4%%2F0Ab+c&state=xyz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >"$seeds/code"
printf 'GET /callback?error=access_denied HTTP/1.1\r\n\r\n' >"$seeds/error"
printf 'GET @[::1]:80/x?code=%%C3%%A9 HTTP/1.1\n' >"$seeds/host"

exec "$binary" "$out/callback_request_corpus" "$seeds" -max_len=4096 -timeout=10 "$@"
