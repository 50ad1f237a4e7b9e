#!/usr/bin/env bash
# Which address-space limits (ulimit -v) a run gets through: velko runs on
# PROJECT under each limit from FROM to TO MiB in steps of STEP MiB, and a
# level passes when the run ends as it does without a limit (same exit code,
# same standard output). Prints one line per level, then the levels that
# pass as ranges.
#
#   bench/memory_limit_levels.sh VELKO PROJECT [FROM TO STEP] [-- velko args]
#
# Default levels: 50 to 1500 MiB in steps of 25. Default arguments:
# --no-colors -r console,json into a scratch directory.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 VELKO PROJECT [FROM TO STEP] [-- velko args]" >&2
  exit 2
fi
velko=$(realpath "$1")
project=$2
shift 2
from=50 to=1500 step=25
if [ $# -ge 3 ] && [ "$1" != "--" ]; then
  from=$1 to=$2 step=$3
  shift 3
fi
[ "${1:-}" = "--" ] && shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--no-colors -r console,json -o "$scratch/report")

normal() { sed -E 's/Done in [0-9.]+m?s/Done in <TIME>/'; }

cd "$project" || exit 2
"$velko" "${args[@]}" > "$scratch/expected" 2>/dev/null
expected_code=$?
normal < "$scratch/expected" > "$scratch/expected.n"

passing=()
for ((mb = from; mb <= to; mb += step)); do
  sh -c 'ulimit -v "$1" && shift && exec "$@"' sh $((mb * 1024)) "$velko" "${args[@]}" \
    > "$scratch/out" 2> "$scratch/err"
  code=$?
  normal < "$scratch/out" > "$scratch/out.n"
  if [ $code -eq $expected_code ] && cmp -s "$scratch/out.n" "$scratch/expected.n"; then
    echo "$mb MiB: pass"
    passing+=("$mb")
  else
    echo "$mb MiB: exit $code $(tail -n 1 "$scratch/err")"
  fi
done

# The passing levels as ranges.
ranges=""
start="" last=""
for mb in "${passing[@]}" ""; do
  if [ -n "$last" ] && [ "$mb" != $((last + step)) ]; then
    [ "$start" = "$last" ] && ranges+=" $start" || ranges+=" $start-$last"
    start=""
  fi
  [ -z "$start" ] && start=$mb
  last=$mb
done
echo "passing levels (MiB):${ranges:- none}"
