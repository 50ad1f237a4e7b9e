#!/usr/bin/env bash
# The Rust step on many dead items in one file: velko reads compiler output
# that reports every function of a generated src/lib.rs as dead, and finds
# each item's extent in that file. Prints the run's time for each item
# count and the growth from one count to the next: ten times the items
# should cost about ten times the time.
#
#   bench/rust_extent_bench.sh [--runs N] [--velko PATH] [COUNT...]
#
# Counts default to 10000 and 100000. Times are the median of N runs
# (default 3) after one that warms the page cache; the projects are written
# to a temporary directory and removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
velko=build/velko
counts=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --velko) velko=$2; shift 2 ;;
    -*) echo "usage: $0 [--runs N] [--velko PATH] [COUNT...]" >&2; exit 2 ;;
    *) counts+=("$1"); shift ;;
  esac
done
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000)
velko=$(realpath "$velko")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$velko" "$work" "$runs" "${counts[@]}" <<'EOF'
import json, os, statistics, subprocess, sys, time

velko, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
counts = [int(c) for c in sys.argv[4:]]


def project(n):
    """A crate whose src/lib.rs holds n dead functions, three lines each, and
    the compiler's message for each of them."""
    root = os.path.join(work, f"p{n}")
    os.makedirs(os.path.join(root, "src"))
    with open(os.path.join(root, "src", "lib.rs"), "w") as f:
        for i in range(n):
            f.write(f"fn dead_{i}() -> u32 {{\n    {i}\n}}\n")
    with open(os.path.join(root, "check.jsonl"), "w") as f:
        for i in range(n):
            f.write(json.dumps({
                "reason": "compiler-message", "manifest_path": "Cargo.toml", "target": {"kind": ["lib"]},
                "message": {"message": f"function `dead_{i}` is never used",
                            "code": {"code": "dead_code", "explanation": None},
                            "spans": [{"file_name": "src/lib.rs", "line_start": 3 * i + 1, "column_start": 4,
                                       "is_primary": True, "expansion": None}]}}) + "\n")
    return root


def seconds(root):
    start = time.perf_counter()
    proc = subprocess.run([velko, "--rust-diagnostics", "check.jsonl", "-r", "silent"], cwd=root,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"velko failed ({proc.returncode}): {proc.stderr.decode(errors='replace')}")
    return elapsed


print(f"{'items':>10} {'median s':>10} {'us/item':>9} {'growth':>8}")
previous = None
for n in counts:
    root = project(n)
    seconds(root)
    t = statistics.median(seconds(root) for _ in range(runs))
    growth = f"{t / previous[1]:.1f}x" if previous else "-"
    note = f" for {n / previous[0]:g}x the items" if previous else ""
    print(f"{n:>10} {t:>10.3f} {t / n * 1e6:>9.2f} {growth:>8}{note}")
    previous = (n, t)
EOF
