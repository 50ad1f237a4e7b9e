#!/usr/bin/env bash
# Python parser throughput on the corpus, on one thread: the MB/s that
# `velko-pyparse --bench` prints, and the tree memory against the file size.
#
#   bench/py_parse_bench.sh [--files LIST] [--tool PATH]
#
# LIST defaults to the corpus of scripts/corpus/fetch_python_corpus.sh
# (fetched when missing). The list is run in chunks, to stay under the
# argument size limit; the rate is the chunks' bytes over their summed times.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELKO_CACHE:-$HOME/.cache/velko}
list=$cache/pycorpus/python.files
tool=$repo/build/velko-pyparse
while [ $# -gt 0 ]; do
  case $1 in
    --files) list=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    *) echo "usage: $0 [--files LIST] [--tool PATH]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "py_parse_bench: $tool is not built" >&2; exit 1; }
if [ ! -f "$list" ] && [ "$list" = "$cache/pycorpus/python.files" ]; then
  "$repo/scripts/corpus/fetch_python_corpus.sh" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
split -l 10000 "$list" "$work/chunk."
printf 'corpus: %d files (%s)\nvelko-pyparse --bench, one thread:\n' "$(wc -l < "$list")" "$list"
for chunk in "$work"/chunk.*; do
  "$tool" --bench --stdin < "$chunk"
done > "$work/out"
awk '/^bytes/ { b = $2 } /^parse/ { t += b / ($2 * 1e6); total += b }
     /^files/ { files += $2; bad += substr($3, 2) }
     /^overall/ { mem += $2 * b }
     /^memory/ { r = $2 + 0; if (r > peak) { peak = r; where = $NF } }
     /^large/ { large += $2; over += $7 }
     END { printf "  files          %d (%d with syntax errors)\n", files, bad
           printf "  size           %.1f MB\n", total / 1e6
           printf "  parse          %.1f MB/s\n", total / t / 1e6
           printf "  tree memory    %.2fx the file size over all files\n", mem / total
           if (peak) printf "  tree memory    %.2fx at most, files of 64 KiB or more %s\n", peak, where
           printf "  files over 6x  %d of %d files of 64 KiB or more\n", over, large }' "$work/out"
