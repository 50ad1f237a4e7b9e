#!/usr/bin/env bash
# What splitting and template scanning add to the analysis of a component:
# over the .vue, .svelte and .astro files of the component corpus
# (scripts/sfc/fetch_corpus.sh), the time of the whole analysis of each file
# against the analysis of its scripts alone (cut out of the file), on one
# thread, per format and for all, as `velko-jsanalyze --bench --components`
# prints it. The target is an overhead of at most 20%.
#
# With --instructions it counts instructions instead, under callgrind: a
# figure that stays put on a busy machine, where the times do not (it is
# slower, and blind to cache misses and mispredicted branches).
#
#   bench/component_bench.sh [--files LIST] [--tool PATH] [--instructions]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELKO_CACHE:-$HOME/.cache/velko}
list=$cache/sfc-corpus/packages.files
tool=$repo/build/velko-jsanalyze
instructions=false
while [ $# -gt 0 ]; do
  case $1 in
    --files) list=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    --instructions) instructions=true; shift ;;
    *) echo "usage: $0 [--files LIST] [--tool PATH] [--instructions]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "component_bench: $tool is not built" >&2; exit 1; }
if [ ! -f "$list" ] && [ "$list" = "$cache/sfc-corpus/packages.files" ]; then
  "$repo/scripts/sfc/fetch_corpus.sh" >/dev/null
fi

printf 'corpus: %d files (%s)\n' "$(wc -l < "$list")" "$list"
if ! $instructions; then
  VELKO_THREADS=1 "$tool" --bench --components --list "$list"
  exit
fi

command -v valgrind >/dev/null || { echo "component_bench: valgrind is not installed" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
VELKO_THREADS=1 valgrind --tool=callgrind --callgrind-out-file="$out" "$tool" --bench --components --list "$list" \
  >/dev/null 2>&1
# Inclusive counts: the whole analysis of the components against
# analyze_module on the scripts alone, over the same rounds.
callgrind_annotate --inclusive=yes "$out" | awk '
  function count(s) { gsub(",", "", s); return s + 0 }
  /JavaScriptLanguage::analyze\(vrn::AnalyzeInput const&\) const/ && !component { component = count($1) }
  /vrn::analyze_module\(vrn::AnalyzeInput const&, vrn::js::SourceType\) \[/ && !alone { alone = count($1) }
  END {
    if (!component || !alone) { print "component_bench: no counts found" > "/dev/stderr"; exit 1 }
    printf "instructions  scripts alone %.0fM  component %.0fM  overhead %.1f%%\n", alone / 1e6, component / 1e6,
           (component / alone - 1) * 100
  }'
