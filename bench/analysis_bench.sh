#!/usr/bin/env bash
# Throughput of the whole per-file JavaScript/TypeScript analysis (parse,
# scope analysis, collector walk, imports, exports, JSDoc) on one thread,
# over the corpus of scripts/corpus/fetch_corpus.sh: the MB/s that
# `velko-jsanalyze --bench` prints, next to parse and parse + scope alone.
#
#   bench/analysis_bench.sh [--check] [--files LIST] [--tool PATH]
#
# --check analyses every file of the list once instead and prints the files
# that did not parse or were skipped (not UTF-8, unreadable), then the
# totals; a crash fails the script. LIST defaults to the full corpus
# (fetched when missing). The list is run in chunks; each rate is then the
# chunks' bytes over the chunks' summed times. bench/python_analysis_bench.sh
# runs the same with velko-pyanalyze over the Python corpus.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELKO_CACHE:-$HOME/.cache/velko}
list=$cache/corpus/packages.files
tool=$repo/build/velko-jsanalyze
check=0
while [ $# -gt 0 ]; do
  case $1 in
    --check) check=1; shift ;;
    --files) list=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    *) echo "usage: $0 [--check] [--files LIST] [--tool PATH]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "analysis_bench: $tool is not built" >&2; exit 1; }
if [ ! -f "$list" ] && [ "$list" = "$cache/corpus/packages.files" ]; then
  "$repo/scripts/corpus/fetch_corpus.sh" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
split -l 10000 "$list" "$work/chunk."

if [ "$check" = 1 ]; then
  for chunk in "$work"/chunk.*; do
    if ! "$tool" --list "$chunk" > "$chunk.out"; then
      echo "analysis_bench: the analysis failed on a file of $chunk:" >&2
      cat "$chunk" >&2
      exit 1
    fi
    grep -P '\t(unparsed|skipped)' "$chunk.out" || true
  done
  cat "$work"/chunk.*.out | awk '/^[a-z]+ +[0-9]+$/ { t[$1] += $2; if (!($1 in seen)) { seen[$1] = 1; order[n++] = $1 } }
    END { for (i = 0; i < n; i++) printf "%-9s %d\n", order[i], t[order[i]] }'
  exit 0
fi

printf 'corpus: %d files (%s)\n' "$(wc -l < "$list")" "$list"
for chunk in "$work"/chunk.*; do
  VELKO_THREADS=1 "$tool" --bench --list "$chunk" > "$chunk.out"
  bytes=$(awk '$1 == "bytes" { print $2 }' "$chunk.out")
  awk -v b="$bytes" '$3 == "MB/s" { print b "\t" $1 "\t" $2 }' "$chunk.out"
done > "$work/rates"
echo "$(basename "$tool") --bench (one thread):"
awk -F'\t' '!($2 in t) { order[n++] = $2 } { t[$2] += $1 / $3; b[$2] += $1 }
            END { for (i = 0; i < n; i++) printf "  %-14s %8.1f MB/s\n", order[i], b[order[i]] / t[order[i]] }' \
  "$work/rates"
