#!/usr/bin/env bash
# Times the project index, the module graph and reachability on a synthetic
# JavaScript/TypeScript project, next to a whole run of velko on the same
# project written to disk.
#
#   bench/graph_bench.sh [FILES] [IMPORTS_PER_FILE]     (default 50000 12)
#
# The project is written once under ~/.cache/velko/graph-bench (or
# $VELKO_CACHE/graph-bench). The graph steps are timed on FileAnalysis
# records that the driver builds in memory, since their cost should not
# depend on the parser; the whole run parses the files on disk.
set -euo pipefail
cd "$(dirname "$0")/.."

files=${1:-50000}
imports=${2:-12}
build=${BUILD_DIR:-build}
cache=${VELKO_CACHE:-$HOME/.cache/velko}/graph-bench
project="$cache/p$files-i$imports"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target velko velko-graph-bench >/dev/null
driver="$build/velko-graph-bench"

if [ ! -f "$cache/p$files-i$imports.done" ]; then
  rm -rf "$project"
  mkdir -p "$cache"
  "$driver" --root "$project" --files "$files" --imports "$imports" --write
  touch "$cache/p$files-i$imports.done"
fi

echo "== index + graph + reachability, $files files"
"$driver" --root "$project" --files "$files" --imports "$imports" --runs 3

echo
echo "== growth: the same steps at half, one and two times the size (in memory)"
for n in $((files / 2)) "$files" $((files * 2)); do
  printf '%7d files: ' "$n"
  "$driver" --root "$project" --files "$n" --imports "$imports" --runs 2 | grep 'index + graph' | sed 's/^ *//'
done

echo
echo "== whole run: velko on the project on disk"
TIMEFORMAT='velko wall time %R s (user %U s, sys %S s)'
time ("$build/velko" "$project" >/dev/null 2>&1 || true)
