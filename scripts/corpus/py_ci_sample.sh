#!/usr/bin/env bash
# The test suite's Python parser differential: a fixed sample of the Python
# installations on the machine (no download), against CPython's ast.parse.
#
#   scripts/corpus/py_ci_sample.sh PATH/TO/velko-pyparse
#
# Exit status 77 (a skip) with a one-line reason when the tool is not built,
# or no CPython 3.12 or later or no installation to read is found.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$1
cache=${VELKO_CACHE:-$HOME/.cache/velko}

[ -x "$tool" ] || { echo "SKIP: $tool is not built yet"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
VELKO_CACHE=$cache "$here/fetch_python_corpus.sh" --no-debs > "$log" 2>&1
status=$?
if [ $status -eq 77 ]; then
  grep -m1 '^SKIP' "$log"
  exit 77
elif [ $status -ne 0 ]; then
  cat "$log"
  exit $status
fi
python3 "$here/py_differential.py" --files "$cache/pycorpus/python-ci.files" \
  --sample 600 --spans 150 --tool "$tool"
