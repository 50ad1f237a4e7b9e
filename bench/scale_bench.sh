#!/usr/bin/env bash
# Whole runs of velko on large trees, with the figures that show how it
# scales: peak memory per byte of source read, the run against listing and
# reading the same files with 8 parallel readers, 8 workers against 1, the
# longest step on one thread as a share of the run, and the growth of the
# graph step for 10 times the files.
#
#   bench/scale_bench.sh [--runs N] [--velko PATH] [--only synthetic|real]
#
# Projects, written once into the cache ($VELKO_CACHE, else ~/.cache/velko):
#   synthetic  the project of velko-graph-bench (12 imports a file) at 10,000,
#              25,000 and 100,000 files, under graph-bench/; the 10,000
#              copied 10 times side by side (ten tsconfig.json files); the
#              2,500 copied 4 and 40 times, each copy's tsconfig.json
#              mapping "@/*" and the catch-all "*"
#   real       a real application's sources (the ghost package from the npm
#              registry, without its built admin bundles), once and copied 10
#              and 15 times side by side, under scale/
# Times are the median of N runs (default 3) after one run that warms the
# page cache; a loaded machine spreads them, so compare the ratios, which
# are taken within one invocation. Step times come from the lines that a
# build with VELKO_PHASE_TIMING writes on standard error: the script builds
# one of its own (in build-bench, or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
only=
build=${BUILD_DIR:-build-bench}
velko=
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --velko) velko=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--velko PATH] [--only synthetic|real]" >&2; exit 2 ;;
  esac
done

cache=${VELKO_CACHE:-$HOME/.cache/velko}
launcher=
command -v ccache >/dev/null && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKO_PHASE_TIMING=ON -DVELKO_BUILD_TESTS=OFF $launcher >/dev/null
cmake --build "$build" -j3 --target velko velko-graph-bench velko-discovery-bench >/dev/null
# Absolute: the comparison of reports runs velko from directories of its own.
velko=$(realpath "${velko:-$build/velko}")
driver=$build/velko-graph-bench
reader=$build/velko-discovery-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- projects ---------------------------------------------------------------

synthetic() {  # N -> the project's directory
  local n=$1 dir=$cache/graph-bench/p$1-i12
  if [ ! -f "$dir.done" ]; then
    rm -rf "$dir" && mkdir -p "$cache/graph-bench"
    "$driver" --root "$dir" --files "$n" --imports 12 --write >/dev/null
    touch "$dir.done"
  fi
  echo "$dir"
}

copies() {  # SRC NAME COUNT -> COUNT copies of SRC side by side, each with its own configuration
  local src=$1 dir=$cache/scale/$2-x$3 i
  if [ ! -f "$dir.done" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    for i in $(seq -w 1 "$3"); do cp -al "$src" "$dir/copy$i"; done
    touch "$dir.done"
  fi
  echo "$dir"
}

catch_all_copies() {  # COUNT -> COUNT copies of the 2,500-file project, each mapping "@/*" and "*"
  local src dir=$cache/scale/catch-all-x$1 i
  src=$(synthetic 2500)
  if [ ! -f "$dir.done" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    for i in $(seq -w 1 "$1"); do
      cp -al "$src" "$dir/copy$i"
      rm "$dir/copy$i/tsconfig.json"
      echo '{"compilerOptions":{"paths":{"@/*":["./src/*"],"*":["./src/*"]}}}' >"$dir/copy$i/tsconfig.json"
    done
    touch "$dir.done"
  fi
  echo "$dir"
}

real_app() {  # copies -> the project's directory
  local copies=$1 pkg=ghost@6.65.0 base=$cache/scale/ghost-6.65.0
  if [ ! -f "$base/.done" ]; then
    mkdir -p "$cache/scale/tarballs"
    local tgz
    tgz=$(cd "$cache/scale/tarballs" && npm pack --silent --ignore-scripts "$pkg")
    rm -rf "$base.tmp" && mkdir -p "$base.tmp"
    tar -xzf "$cache/scale/tarballs/$tgz" -C "$base.tmp" --strip-components=1 --no-same-owner
    # The admin bundles are build output, not in the application's sources.
    rm -rf "$base.tmp/core/built"
    rm -rf "$base" && mv "$base.tmp" "$base" && touch "$base/.done"
  fi
  if [ "$copies" = 1 ]; then echo "$base"; else copies "$base" ghost "$copies"; fi
}

# --- measuring --------------------------------------------------------------

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# velko_runs DIR WORKERS: N runs; leaves run<i>.log (step lines) and
# run<i>.time ("wall seconds, peak RSS in KiB, user and system seconds")
# in $work.
velko_runs() {
  local dir=$1 workers=$2 i
  "$velko" --workers "$workers" "$dir" >/dev/null 2>&1 || true  # warms the page cache
  for i in $(seq 1 "$runs"); do
    /usr/bin/time -f '%e %M %U %S' -o "$work/run$i.time" \
      "$velko" --workers "$workers" "$dir" >/dev/null 2>"$work/run$i.log" || true
  done
}
wall() { for i in $(seq 1 "$runs"); do awk '{ print $1 }' "$work/run$i.time"; done | median; }
rss_kib() { for i in $(seq 1 "$runs"); do awk '{ print $2 }' "$work/run$i.time"; done | median; }
bytes_read() { sed -n 's/^\[phase .*\] load .* files, \([0-9]*\) bytes.*/\1/p' "$work/run1.log"; }
files_read() { sed -n 's/^\[phase .*\] load .* \([0-9]*\) files, .*/\1/p' "$work/run1.log"; }
# The median time in ms of the step `name` of target `target`.
step_ms() {
  local target=$1 name=$2 i
  for i in $(seq 1 "$runs"); do
    awk -v t="[phase $target]" -v n="$name" 'index($0, t " " n " ") == 1 {
        rest = substr($0, length(t " " n " ") + 1); split(rest, f, " "); s += f[1] } END { print s + 0 }' "$work/run$i.log"
  done | median
}
# "ms name" of the longest steps on one thread: per run the longest of
# each name (tasks of one name run side by side), then the median over the
# runs. Not the steps that run beside the pool's work, which leave no
# thread idle.
longest_one_thread() {
  local i
  for i in $(seq 1 "$runs"); do
    grep -v ', beside ' "$work/run$i.log" |
      sed -n 's/^\[phase \([^]]*\)\] \(.*\) \([0-9.]*\) ms one-thread.*/\3\t\1 \2/p' |
      awk -F'\t' '!($2 in m) || $1 > m[$2] { m[$2] = $1 } END { for (k in m) print m[k] "\t" k }'
  done | awk -F'\t' '{ n[$2]++; v[$2, n[$2]] = $1 } END {
      for (k in n) { m = n[k]; for (i = 1; i <= m; i++) a[i] = v[k, i];
        for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        med = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2; print med "\t" k } }' |
    sort -gr | head -3
}

# list_and_read DIR: seconds to list the source files and read them with 8
# parallel readers (velko's walker, then the bytes of every file read on a
# pool of 8, nothing else), median of the runs.
list_and_read() {
  local dir=$1 i
  for i in $(seq 0 "$runs"); do
    /usr/bin/time -f '%e' -o "$work/read.time" "$reader" --workers 8 --read "$dir" >/dev/null
    [ "$i" = 0 ] || cat "$work/read.time"  # the first warms the cache
  done | median
}

# --- figures ----------------------------------------------------------------

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# whole_run LABEL DIR: memory, time against reading, longest one-thread step.
whole_run() {
  local label=$1 dir=$2
  velko_runs "$dir" 8
  local w rss bytes files read longest
  w=$(wall); rss=$(rss_kib); bytes=$(bytes_read); files=$(files_read)
  read=$(list_and_read "$dir")
  echo "== $label: $files files, $(awk -v b="$bytes" 'BEGIN { printf "%.1f MB", b / 1e6 }') of source"
  printf '  peak RSS            %8.0f MiB = %s bytes per byte of source\n' "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" \
    "$(ratio "$((rss * 1024))" "$bytes")"
  printf '  whole run           %8.2f s (8 workers; %.2f s of CPU)\n' "$w" "$(cpu)"
  printf '  reports             %8.0f ms (after the analysis; the console listing in parts on the pool)\n' \
    "$(step_ms velko::run reports)"
  printf '  list + read         %8.2f s (walker, 8 parallel readers) -> run / read = %s\n' "$read" "$(ratio "$w" "$read")"
  printf '  graph step          %8.0f ms\n' "$(step_ms velko::pipeline graph)"
  echo "  longest steps on one thread (median ms, share of the run):"
  longest_one_thread | while IFS=$'\t' read -r ms name; do
    printf '    %-44s %8.1f ms %5.1f%%\n' "$name" "$ms" "$(awk -v m="$ms" -v w="$w" 'BEGIN { print m / 10 / w }')"
  done
}

# cpu: the median user + system seconds of the runs.
cpu() { for i in $(seq 1 "$runs"); do awk '{ print $3 + $4 }' "$work/run$i.time"; done | median; }

# workers LABEL DIR: 8 workers against 1, and whether their reports agree
# (the console report and the JSON one, less the time the run took).
workers() {
  local label=$1 dir=$2 one eight n
  velko_runs "$dir" 1; one=$(wall)
  velko_runs "$dir" 8; eight=$(wall)
  for n in 1 8; do
    mkdir -p "$work/w$n"
    (cd "$work/w$n" && "$velko" --workers "$n" --no-colors -r console,json "$dir" 2>&1 | grep -v '^Done in\|^\[phase ' >out
      grep -v '"detectionDate"' report/velko-report.json >>out) || true
  done
  local same=identical
  cmp -s "$work/w1/out" "$work/w8/out" || same=DIFFERENT
  echo "== $label: 1 worker $one s, 8 workers $eight s -> $(ratio "$one" "$eight")x faster; reports $same"
}

# growth LABEL SMALL BIG: the graph step of the bigger project against the smaller.
growth() {
  local label=$1 small=$2 big=$3 a b fa fb
  velko_runs "$small" 8; a=$(step_ms velko::pipeline graph); fa=$(files_read)
  velko_runs "$big" 8; b=$(step_ms velko::pipeline graph); fb=$(files_read)
  echo "== $label graph step: $fa files $a ms, $fb files $b ms -> $(ratio "$fb" "$fa")x the files, $(ratio "$b" "$a")x the time"
}

echo "machine: $(nproc) cores, load$(uptime | sed 's/.*load average//')"
echo "velko: $velko, $runs runs each (medians)"
if [ "$only" != real ]; then
  s10=$(synthetic 10000); s25=$(synthetic 25000); s100=$(synthetic 100000)
  whole_run "synthetic 100,000" "$s100"
  workers "synthetic 25,000" "$s25"
  growth "synthetic" "$s10" "$s100"
  # Ten copies, each with the tsconfig.json of its "@/" alias: ten aliases
  # with one key, which an import must not try one by one.
  growth "synthetic, 10 copies" "$s10" "$(copies "$s10" synthetic10000 10)"
  # 4 and 40 copies of 2,500 files, each with a catch-all "*" mapping: every
  # package import matches the catch-all of every copy, but only its own
  # copy's is in scope.
  growth "synthetic, 4 and 40 copies with catch-all paths" "$(catch_all_copies 4)" "$(catch_all_copies 40)"
fi
if [ "$only" != synthetic ]; then
  r1=$(real_app 1); r10=$(real_app 10); r15=$(real_app 15)
  whole_run "real app x10" "$r10"
  workers "real app x15" "$r15"
  growth "real app" "$r1" "$r10"
fi
echo "machine after: load$(uptime | sed 's/.*load average//')"
