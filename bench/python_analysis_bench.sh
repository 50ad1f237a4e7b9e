#!/usr/bin/env bash
# Throughput of the whole per-file Python analysis (parse, the __all__
# pre-pass, the collector walk, reference counts) on one thread, over the
# Python corpus of scripts/corpus/fetch_python_corpus.sh: the MB/s that
# `velko-pyanalyze --bench` prints, next to the parse alone. Only the files
# that parse are timed: a file that fails stops early and would flatter the
# rate.
#
#   bench/python_analysis_bench.sh [--check] [--files LIST] [--tool PATH]
#
# The options are bench/analysis_bench.sh's, which runs the chunks; LIST
# defaults to the Python corpus (fetched when missing).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELKO_CACHE:-$HOME/.cache/velko}
list=$cache/pycorpus/python.files
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --files) list=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
if [ ! -f "$list" ] && [ "$list" = "$cache/pycorpus/python.files" ]; then
  "$repo/scripts/corpus/fetch_python_corpus.sh" >/dev/null
fi
exec "$repo/bench/analysis_bench.sh" --tool "$repo/build/velko-pyanalyze" --files "$list" "${args[@]}"
