#!/usr/bin/env bash
# The allocation-failure sweep of the tests (tests/e2e/alloc_failure.py),
# wider, on a larger tree: velko runs on PROJECT with the N-th allocation
# failing, and with every allocation from the N-th on failing, for every N
# up to --dense and for --spread values spread over the rest of a clean
# run's allocations. Prints the count of each outcome per mode and each run
# that did not end soundly (exit status 1 then).
#
#   bench/alloc_failure_sweep.sh PROJECT [--build DIR] [--dense N] [--spread N] [--jobs N] [-- ARGS]
#
# DIR is the build directory that holds velko and tests/libfail_alloc.so
# (default: build); ARGS go to velko. Defaults: --dense 300 --spread 400.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: $0 PROJECT [--build DIR] [--dense N] [--spread N] [--jobs N] [-- ARGS]" >&2
  exit 2
fi
project=$1
shift
build=$here/build
if [ "${1:-}" = "--build" ]; then
  build=$2
  shift 2
fi
exec python3 "$here/tests/e2e/alloc_failure.py" "$build/velko" "$build/tests/libfail_alloc.so" "$project" \
  --dense 300 --spread 400 "$@"
