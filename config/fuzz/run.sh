#!/usr/bin/env bash
# Builds the asset lookup fuzzer with clang 16 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it.
# Usage: run.sh OUTPUT_DIR [libFuzzer options...], e.g. -runs=20000 or -max_total_time=60.
# Exits 77 (skipped) when clang 16 or its fuzzer runtime is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:?usage: run.sh OUTPUT_DIR [libFuzzer options...]}
shift

source "$root/scripts/fuzz-env.sh"

mkdir -p "$out/asset_lookup_corpus"
binary=$out/asset_lookup_fuzz
sources=("$here/asset_lookup_fuzz.cpp" "$root/config/asset_table.cpp" "$root/config/asset_index.cpp"
  "$root/platform/core/asset_server.cpp" "$root/platform/core/text_codec.cpp")
if [[ ! -x $binary || -n $(find "${sources[@]}" "$root/config"/*.h "$root/platform/core"/*.h "$0" "$root/scripts/fuzz-env.sh" -newer "$binary" 2>/dev/null) ]]; then
  echo "fuzz: building $binary"
  "$compiler" "${fuzz_flags[@]}" -I"$root" "${sources[@]}" $(pkg-config --cflags --libs libbrotlienc libbrotlidec libsodium) -lpthread -o "$binary.tmp"
  mv "$binary.tmp" "$binary"
fi

# Requests as the pages make them; the corpus grows between runs.
seeds=$out/asset_lookup_seeds
mkdir -p "$seeds"
printf '/kanban/index.txt?_rsc=1x2y' >"$seeds/payload"
printf '/settings/tags/' >"$seeds/route"
printf '/%%C3%%A9t%%C3%%A9#top' >"$seeds/escaped"
printf '/_next/static/chunks/app/(dashboard)/kanban/page-fd01e21ae58c537d.js' >"$seeds/script"
printf 'index.html' >"$seeds/bare"

exec "$binary" "$out/asset_lookup_corpus" "$seeds" -max_len=2048 -timeout=10 "$@"
