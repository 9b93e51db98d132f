# Sourced by the run scripts of the fuzz targets: sets `compiler` (clang 16) and
# `fuzz_flags` (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), or
# exits 77 (skipped) when clang 16 or its fuzzer runtime is not installed.
compiler=$(command -v clang++-16 || true)
if [[ -z $compiler ]] || ! compgen -G "$("$compiler" -print-runtime-dir)/libclang_rt.fuzzer-*.a" >/dev/null; then
  echo "fuzz: clang-16 with libclang-rt-16-dev is not installed (scripts/install-deps.sh installs both); skipped"
  exit 77
fi
# clang 16 does not announce the concepts level that libstdc++ 12 wants
# before it offers std::expected, hence the definition.
fuzz_flags=(-std=c++2b -Wno-macro-redefined -D__cpp_concepts=202002L -O1 -g
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
