#!/usr/bin/env bash
# Builds the sign-in fuzzers with clang 16 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each in turn: the loopback request
# parser and the reader of the stored session token.
# Usage: run.sh OUTPUT_DIR [libFuzzer options...], e.g. -runs=20000 or -max_total_time=60.
# Exits 77 (skipped) when clang 16 or its fuzzer runtime is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:?usage: run.sh OUTPUT_DIR [libFuzzer options...]}
shift

source "$root/scripts/fuzz-env.sh"
auth=$root/native/auth

# build NAME SOURCES...: the binary $out/NAME, rebuilt when a source, a header or this script changed.
build() {
  local name=$1
  shift
  local binary=$out/$name
  if [[ ! -x $binary || -n $(find "$@" "$auth"/*.h "$root/platform/core"/*.h "$0" "$root/scripts/fuzz-env.sh" -newer "$binary" 2>/dev/null) ]]; then
    echo "fuzz: building $binary"
    "$compiler" "${fuzz_flags[@]}" -I"$root/native" -I"$root" "$@" -o "$binary.tmp"
    mv "$binary.tmp" "$binary"
  fi
}
mkdir -p "$out"
build callback_request_fuzz "$here/callback_request_fuzz.cpp" "$auth/callback_request.cpp" "$root/platform/core/text_codec.cpp"
build auth_token_fuzz "$here/auth_token_fuzz.cpp" "$auth/auth_token.cpp" "$root/platform/core/bridge_message.cpp"

# A few well-formed inputs to start from; the corpora grow between runs.
seeds=$out/callback_request_seeds
mkdir -p "$seeds" "$out/callback_request_corpus"
printf 'GET /callback?code=4%%2F0Ab+c&state=xyz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >"$seeds/code"
printf 'GET /callback?error=access_denied HTTP/1.1\r\n\r\n' >"$seeds/error"
printf 'GET @[::1]:80/x?code=%%C3%%A9 HTTP/1.1\n' >"$seeds/host"
"$out/callback_request_fuzz" "$out/callback_request_corpus" "$seeds" -max_len=4096 -timeout=10 "$@"

seeds=$out/auth_token_seeds
mkdir -p "$seeds" "$out/auth_token_corpus"
printf '{"token":"eyJhbGciOi.x.y","expires_at":1765000000}' >"$seeds/written"
printf '{"expires_at":null,"extra":[1,{"a":"b"}],"token":"t\\u00e9\\n"}' >"$seeds/any-order"
printf '{"token":"t","expires_at":9223372036854775807}' >"$seeds/largest"
exec "$out/auth_token_fuzz" "$out/auth_token_corpus" "$seeds" -max_len=4096 -timeout=10 "$@"
