#!/usr/bin/env bash
# What splitting and template scanning add to the analysis of a component:
# over the .vue, .svelte and .astro files of the component corpus
# (scripts/sfc/fetch_corpus.sh), the time of the whole analysis of each file
# against the analysis of its scripts alone (cut out of the file), on one
# thread, per format and for all, as `velko-jsanalyze --bench --components`
# prints it. The target is an overhead of at most 20%.
#
#   bench/component_bench.sh [--files LIST] [--tool PATH]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELKO_CACHE:-$HOME/.cache/velko}
list=$cache/sfc-corpus/packages.files
tool=$repo/build/velko-jsanalyze
while [ $# -gt 0 ]; do
  case $1 in
    --files) list=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    *) echo "usage: $0 [--files LIST] [--tool PATH]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "component_bench: $tool is not built" >&2; exit 1; }
if [ ! -f "$list" ] && [ "$list" = "$cache/sfc-corpus/packages.files" ]; then
  "$repo/scripts/sfc/fetch_corpus.sh" >/dev/null
fi

printf 'corpus: %d files (%s)\n' "$(wc -l < "$list")" "$list"
VELKO_THREADS=1 "$tool" --bench --components --list "$list"
