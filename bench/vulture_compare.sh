#!/usr/bin/env bash
# Whole-run speed against vulture (Debian's `vulture` package, installed by
# this script when missing) on one Python project of at least 1,000 files:
# prints both wall times and how many times faster velko is.
#
#   bench/vulture_compare.sh [--project DIR] [--velko PATH] [--runs N]
#
# DIR defaults to SymPy from the Python corpus cache (Debian's python3-sympy,
# about 1,500 files; downloaded with `apt-get download` and unpacked with
# `dpkg -x` into the cache when missing, never installed). The files are read
# once before timing so that both tools find them in the page cache. velko
# runs N times (default 3) and its median counts; vulture, far slower, runs
# once. Exit status 77: vulture cannot be installed or the project fetched.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELKO_CACHE:-$HOME/.cache/velko}
velko=$repo/build/velko
project=
runs=3
while [ $# -gt 0 ]; do
  case $1 in
    --project) project=$2; shift 2 ;;
    --velko) velko=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--project DIR] [--velko PATH] [--runs N]" >&2; exit 2 ;;
  esac
done
[ -x "$velko" ] || { echo "vulture_compare: $velko is not built" >&2; exit 1; }

if ! command -v vulture >/dev/null; then
  echo "installing Debian's vulture"
  if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q vulture >/dev/null 2>&1; then
    apt-get update -q >/dev/null 2>&1 || true
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q vulture >/dev/null 2>&1 ||
      { echo "SKIP: vulture cannot be installed"; exit 77; }
  fi
fi

sympy_dir() { echo "$1/usr/lib/python3/dist-packages/sympy"; }
if [ -z "$project" ]; then
  project=$(sympy_dir "$cache/pycorpus/pkgs/python3-sympy")
  if [ ! -d "$project" ]; then
    dest=$cache/vulture/python3-sympy
    project=$(sympy_dir "$dest")
    if [ ! -d "$project" ]; then
      echo "fetching python3-sympy"
      mkdir -p "$cache/vulture/debs"
      (cd "$cache/vulture/debs" && apt-get download -q python3-sympy >/dev/null 2>&1) ||
        { echo "SKIP: python3-sympy cannot be downloaded"; exit 77; }
      deb=$(ls -t "$cache/vulture/debs"/python3-sympy_*.deb | head -1)
      rm -rf "$dest.tmp" && mkdir -p "$dest.tmp" && dpkg -x "$deb" "$dest.tmp"
      rm -rf "$dest" && mv "$dest.tmp" "$dest"
    fi
  fi
fi
[ -d "$project" ] || { echo "vulture_compare: no directory $project" >&2; exit 1; }

files=$(find "$project" -type f -name '*.py' | wc -l)
bytes=$(find "$project" -type f -name '*.py' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
if [ "$files" -lt 1000 ]; then
  echo "vulture_compare: $project holds $files Python files; at least 1,000 are needed" >&2
  exit 1
fi
find "$project" -type f -exec cat {} + > /dev/null

now() { date +%s.%N; }
velko_times=()
for _ in $(seq "$runs"); do
  start=$(now)
  "$velko" --no-colors "$project" > /dev/null
  velko_times+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")
done
velko_s=$(printf '%s\n' "${velko_times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
start=$(now)
vulture "$project" > /dev/null || true  # exits 3 when it finds dead code
vulture_s=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')

printf 'project: %s\n  %d Python files, %.1f MB\n' "$project" "$files" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')"
printf '  velko    %8.2f s (median of %d runs, %s threads)\n' "$velko_s" "$runs" "$(nproc)"
printf '  vulture  %8.2f s (%s)\n' "$vulture_s" "$(vulture --version 2>&1 | head -1)"
printf 'velko is %.1fx faster\n' "$(awk -v v="$vulture_s" -v k="$velko_s" 'BEGIN { print v / k }')"
