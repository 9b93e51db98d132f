#!/usr/bin/env bash
# Builds the updater's parser fuzzer with clang 16 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it.
# Usage: run.sh OUTPUT_DIR [libFuzzer options...], e.g. -runs=20000 or -max_total_time=60.
# Exits 77 (skipped) when clang 16 or its fuzzer runtime is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:?usage: run.sh OUTPUT_DIR [libFuzzer options...]}
shift

source "$root/scripts/fuzz-env.sh"

mkdir -p "$out/update_parsers_corpus"
binary=$out/update_parsers_fuzz
updater=$root/native/updater
sources=("$here/update_parsers_fuzz.cpp" "$updater/minisign.cpp" "$updater/manifest.cpp" "$updater/package.cpp" "$root/config/semantic_version.cpp")
if [[ ! -x $binary || -n $(find "${sources[@]}" "$updater"/*.h "$0" "$root/scripts/fuzz-env.sh" -newer "$binary" 2>/dev/null) ]]; then
  echo "fuzz: building $binary"
  "$compiler" "${fuzz_flags[@]}" \
    -I"$updater" -I"$root" "${sources[@]}" $(pkg-config --cflags --libs libsodium zlib) -o "$binary.tmp"
  mv "$binary.tmp" "$binary"
fi

# Well-formed inputs to start from; the corpus grows between runs.
seeds=$out/update_parsers_seeds
mkdir -p "$seeds"
printf 'untrusted comment: signature from minisign secret key\nRUQMhNOVVgvwoFDM2rUMszLdKp0LX9Yif/NWjLub4tBjWHUbnXjzGI+c4DyPf8Pmq1GBUz39H8oxEKSFRd5W+qF+O7fDt6N13Q8=\ntrusted comment: tc here\nl6z/zcqpJJM1Wk17T8szP4oZyqY4ZtqbdhFR/P01xo5ULMZrkeeMBV3Z9hRThWdm0AZJmvQL2l0GgL3uW2rVCg==\n' >"$seeds/signature"
printf 'untrusted comment: minisign public key A0F00B5695D3840C\nRWQMhNOVVgvwoMWdxlu2D3DAD4fXkfyEhkgGYs/poiGf4U2Dandpq4vO\n' >"$seeds/public-key"
printf '{"version":"0.2.0","notes":"n","pub_date":"2026-12-01T10:00:00Z","platforms":{"linux-x86_64":{"url":"https://updates.example/q.tar.gz","signature":"c2ln"}}}' >"$seeds/manifest"
printf 'http://127.0.0.1:8788/releases/packages/quorvel.tar.gz' >"$seeds/address"
printf 'quorvel 0.2.0-beta.3 linux-x86_64' >"$seeds/comment"
staging=$(mktemp -d)
mkdir -p "$staging/bin" && printf 'program' >"$staging/bin/quorvel"
tar --format=ustar -cf "$seeds/package.tar" -C "$staging" bin
gzip -c "$seeds/package.tar" >"$seeds/package.tar.gz"
rm -rf "$staging"

exec "$binary" "$out/update_parsers_corpus" "$seeds" -max_len=16384 -timeout=10 "$@"
