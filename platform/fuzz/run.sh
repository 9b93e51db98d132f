#!/usr/bin/env bash
# Builds the shell's address checks under clang 16 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each in turn: the open-URL rule and the
# check that an address lies under the shell's own origin.
# Usage: run.sh OUTPUT_DIR [libFuzzer options...], e.g. -runs=20000 or -max_total_time=60.
# Exits 77 (skipped) when clang 16 or its fuzzer runtime is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:?usage: run.sh OUTPUT_DIR [libFuzzer options...]}
shift

source "$root/scripts/fuzz-env.sh"

# build NAME PKG-CONFIG-MODULES SOURCES...: the binary $out/NAME, rebuilt when a source, a header or this script changed.
build() {
  local name=$1 modules=$2
  shift 2
  local binary=$out/$name
  if [[ ! -x $binary || -n $(find "$@" "$root/platform/plugins"/*.h "$root/platform/gtk"/*.h "$0" "$root/scripts/fuzz-env.sh" -newer "$binary" 2>/dev/null) ]]; then
    echo "fuzz: building $binary"
    # shellcheck disable=SC2046
    "$compiler" "${fuzz_flags[@]}" -I"$root" -I"$root/platform" "$@" $(pkg-config --cflags --libs $modules) -o "$binary.tmp"
    mv "$binary.tmp" "$binary"
  fi
}
mkdir -p "$out"
build opener_address_fuzz gio-2.0 "$here/opener_address_fuzz.cpp" "$root/platform/plugins/opener.cpp"
build origin_check_fuzz webkit2gtk-4.1 "$here/origin_check_fuzz.cpp" "$root/platform/gtk/scheme_handler.cpp"

# Addresses as the pages hand them over; the corpora grow between runs.
seeds=$out/opener_address_seeds
mkdir -p "$seeds" "$out/opener_address_corpus"
printf 'https://jira.example/browse/OPS-1' >"$seeds/web"
printf 'mailto:someone@example.com' >"$seeds/mail"
printf 'tel:+33123456789' >"$seeds/phone"
printf 'file:///etc/passwd' >"$seeds/file"
printf 'http://a\nb' >"$seeds/line-feed"
"$out/opener_address_fuzz" "$out/opener_address_corpus" "$seeds" -max_len=512 -timeout=10 "$@"

seeds=$out/origin_check_seeds
mkdir -p "$seeds" "$out/origin_check_corpus"
printf 'quorvel-app://localhost/kanban/index.txt?_rsc=1' >"$seeds/page"
printf 'quorvel-app://localhost.evil.example/' >"$seeds/longer-host"
printf 'quorvel-app://localhost@evil.example/' >"$seeds/user"
printf 'quorvel-app://localhost:8080/' >"$seeds/port"
exec "$out/origin_check_fuzz" "$out/origin_check_corpus" "$seeds" -max_len=512 -timeout=10 "$@"
