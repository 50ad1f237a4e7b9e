#!/usr/bin/env bash
# The test suite's component agreement check: the small corpus of
# packages-ci.txt, fetched into the cache on first use, must split as the
# compilers do on every file.
#
#   scripts/sfc/ci_sample.sh PATH/TO/velko-jsanalyze
#
# Exit status 77 (a skip) with a one-line reason when the tool is not built
# or npm or its registry cannot be reached.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$1
cache=${VELKO_CACHE:-$HOME/.cache/velko}

[ -x "$tool" ] || { echo "SKIP: $tool is not built yet"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$here/fetch_corpus.sh" --list "$here/packages-ci.txt" > "$log" 2>&1
status=$?
if [ $status -eq 77 ]; then
  grep -m1 '^SKIP' "$log"
  exit 77
elif [ $status -ne 0 ]; then
  cat "$log"
  exit $status
fi
python3 "$here/agreement.py" --files "$cache/sfc-corpus/packages-ci.files" --tool "$tool" --min 100
