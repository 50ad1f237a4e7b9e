#!/usr/bin/env bash
# Parser throughput on the corpus, on one thread: the MB/s that
# `velko-jsparse --bench` prints for lex and parse, and with --scope for
# parse + scope analysis, next to the corpus size.
#
#   bench/parse_bench.sh [--files LIST] [--tool PATH]
#
# LIST defaults to the full corpus of scripts/corpus/fetch_corpus.sh (fetched
# when missing). The list is run in chunks, to stay under the argument size
# limit; each figure is then the chunks' bytes over the chunks' summed times.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELKO_CACHE:-$HOME/.cache/velko}
list=$cache/corpus/packages.files
tool=$repo/build/velko-jsparse
while [ $# -gt 0 ]; do
  case $1 in
    --files) list=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    *) echo "usage: $0 [--files LIST] [--tool PATH]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "parse_bench: $tool is not built" >&2; exit 1; }
if [ ! -f "$list" ] && [ "$list" = "$cache/corpus/packages.files" ]; then
  "$repo/scripts/corpus/fetch_corpus.sh" >/dev/null
fi

bytes_of() { tr '\n' '\0' < "$1" | du -cb --apparent-size --files0-from=- | tail -1 | cut -f1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
split -l 10000 "$list" "$work/chunk."
printf 'corpus: %d files, %.1f MB (%s)\nvelko-jsparse --bench, one thread:\n' \
  "$(wc -l < "$list")" "$(bytes_of "$list" | awk '{ print $1 / 1e6 }')" "$list"

# Keeps the lines that carry a rate, "<label>[:] <number> MB/s", as
# "<chunk bytes>\t<label>\t<rate>", and the peak memory ratio ("memory <N>x ... (file)").
for mode in "" "--scope"; do
  for chunk in "$work"/chunk.*; do
    bytes=$(bytes_of "$chunk")
    mapfile -t files < "$chunk"
    VELKO_THREADS=1 "$tool" --bench $mode "${files[@]}" |
      sed -nE -e "s/^[[:space:]]*([^0-9]*[^0-9:[:space:]])[:[:space:]]+([0-9.]+) *MB\/s.*/$bytes\t\1\t\2/p" \
              -e 's/^[[:space:]]*memory[:[:space:]]+([0-9.]+)x[^(]*(.*)/memory\t\1\t\2/p'
  done > "$work/rates$mode"
done

# A label measured without --scope is not repeated from the --scope run.
awk -F'\t' '$1 == "memory" { if ($2 > mem) { mem = $2; where = $3 }; next }
            FILENAME ~ /scope$/ && ($2 in plain) { next }
            FILENAME !~ /scope$/ { plain[$2] = 1 }
            !($2 in t) { order[n++] = $2 } { t[$2] += $1 / $3; b[$2] += $1 }
            END { for (i = 0; i < n; i++) printf "  %-14s %8.1f MB/s\n", order[i], b[order[i]] / t[order[i]]
                  if (mem) printf "  %-14s %8.1fx the file size at most %s\n", "memory", mem, where }' \
  "$work/rates" "$work/rates--scope"
