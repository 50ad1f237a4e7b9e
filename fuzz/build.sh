#!/usr/bin/env bash
# Builds one fuzz target with Debian's clang through CMake's VELKO_FUZZ
# option (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# $2/build, and prints the path of its binary.
#   fuzz/build.sh TARGET WORK_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
target="$1"
out="$2"
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CXX="${CXX_FUZZ:-clang++}" cmake -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELKO_SANITIZE=ON -DVELKO_FUZZ=ON -DVELKO_BUILD_TESTS=OFF "${launcher[@]}" >&2
cmake --build "$out/build" --target "$target" -j "${JOBS:-$(nproc)}" >&2
echo "$out/build/fuzz/$target"
