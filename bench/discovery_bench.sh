#!/usr/bin/env bash
# File discovery and loading on a large synthetic tree, next to `rg --files`
# on the same tree with the same number of threads.
#
#   bench/discovery_bench.sh [--files N] [--runs N] [--tool PATH]
#
# The tree (N files, default 120000, in nested directories with .gitignore
# files, some of them ignored) is generated once into the cache
# ($VELKO_CACHE, default ~/.cache/velko) and reused. Each figure is the best
# of --runs runs (default 5), so the page cache is warm for all of them.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELKO_CACHE:-$HOME/.cache/velko}
files=120000
runs=5
tool=$repo/build/velko-discovery-bench
while [ $# -gt 0 ]; do
  case $1 in
    --files) files=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    *) echo "usage: $0 [--files N] [--runs N] [--tool PATH]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "discovery_bench: $tool is not built (cmake --build build --target velko-discovery-bench)" >&2; exit 1; }

tree=$cache/discovery-tree-$files
if [ ! -f "$tree/.complete" ]; then
  echo "generating $tree ..."
  rm -rf "$tree"
  mkdir -p "$tree"
  python3 - "$tree" "$files" <<'PY'
import os, random, sys

root, total = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
# Extension mix of a typical mixed repository; "" is a file without one
# (half of them start with "#!").
exts = ["js"] * 28 + ["ts"] * 24 + ["tsx"] * 8 + ["py"] * 12 + ["json"] * 6 + ["md"] * 5 + \
       ["css"] * 5 + ["vue"] * 2 + ["txt"] * 4 + ["snap"] * 3 + ["log"] * 1 + [""] * 2
body = "export function f{i}(a, b) {{\n  return a + b * {i};\n}}\n// {pad}\n"
os.makedirs(os.path.join(root, ".git"))
def write(path, text):
    with open(path, "w") as f:
        f.write(text)
write(os.path.join(root, ".gitignore"), "*.log\n/tmp/\nnode_modules/\n")
count = 0
leaves = [(a, b, c) for a in range(10) for b in range(10) for c in range(10)]
per_leaf = max(1, total * 85 // 100 // len(leaves))
for a, b, c in leaves:
    d = os.path.join(root, f"pkg{a}", f"mod{b}", f"part{c}")
    os.makedirs(d)
    if c == 0:
        write(os.path.join(root, f"pkg{a}", f"mod{b}", ".gitignore"), "build/\n*.snap\n!keep.snap\n")
        bd = os.path.join(root, f"pkg{a}", f"mod{b}", "build")
        os.makedirs(bd)
        for i in range(20):
            write(os.path.join(bd, f"out{i}.js"), "x\n")
            count += 1
    for i in range(per_leaf):
        ext = rng.choice(exts)
        name = f"file{i}" + ("." + ext if ext else "")
        text = body.format(i=i, pad="x" * rng.randrange(0, 2000))
        if not ext and i % 2 == 0:
            text = "#!/usr/bin/env node\n" + text
        write(os.path.join(d, name), text)
        count += 1
# Files in ignored directories at the top.
for top in ("node_modules", "tmp"):
    for j in range(50):
        d = os.path.join(root, top, f"d{j}")
        os.makedirs(d)
        for i in range(max(1, (total - count) // 100)):
            write(os.path.join(d, f"m{i}.js"), "module.exports = 1\n")
            count += 1
print(f"{count} files")
PY
  touch "$tree/.complete"
fi

echo "tree: $(find "$tree" -type f | wc -l) files, $(find "$tree" -type d | wc -l) directories ($tree)"
threads=$("$tool" "$tree" | cut -f4 | cut -d' ' -f1)

now_us() { echo $(( $(date +%s%N) / 1000 )); }
min() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
field_us() { awk -F'\t' -v f="$2" '{ split($f, a, " "); printf "%d", a[1] * 1000 }' <<< "$1"; }

# The runs are interleaved, so a busy machine slows every tool alike; each
# figure is the best run.
have_rg=$(command -v rg > /dev/null && echo 1 || echo 0)
rg_best="" rg_plain_best="" disc_best="" read_best="" load_best=""
for _ in $(seq "$runs"); do
  if [ "$have_rg" = 1 ]; then
    t0=$(now_us); rg --files --hidden -j "$threads" "$tree" > /dev/null; t1=$(now_us)
    rg_best=$(min "$rg_best" $((t1 - t0)))
    t0=$(now_us); rg --files -j "$threads" "$tree" > /dev/null; t1=$(now_us)
    rg_plain_best=$(min "$rg_plain_best" $((t1 - t0)))
  fi
  out=$("$tool" "$tree"); disc_best=$(min "$disc_best" "$(field_us "$out" 3)"); files_found=$(cut -f2 <<< "$out")
  out=$("$tool" --read "$tree")
  read_best=$(min "$read_best" "$(field_us "$out" 3)"); bytes=$(cut -f4 <<< "$out")
  out=$("$tool" --load "$tree")
  load_best=$(min "$load_best" "$(field_us "$out" 3)")
done

echo "best of $runs runs, $threads threads:"
if [ "$have_rg" = 1 ]; then
  printf '  rg --files --hidden -j%s   %8s ms  (%s files)\n' "$threads" "$(ms "$rg_best")" \
    "$(rg --files --hidden -j "$threads" "$tree" | wc -l)"
  printf '  rg --files -j%s            %8s ms\n' "$threads" "$(ms "$rg_plain_best")"
else
  echo "  rg: not installed (apt-get install ripgrep); no reference figure"
fi
printf '  velko discovery           %8s ms  (%s of the default formats)\n' "$(ms "$disc_best")" "$files_found"
printf '  velko loading             %8s ms  (after discovery; %s)\n' "$(ms "$load_best")" "$bytes"
printf '  reading the bytes alone   %8s ms  (same files, same pool, no checks)\n' "$(ms "$read_best")"
printf '  discovery + loading       %8s ms\n' "$(ms $((disc_best + load_best)))"
if [ "$have_rg" = 1 ]; then
  awk -v d="$disc_best" -v r="$rg_best" 'BEGIN { printf "  discovery / rg --files --hidden: %.2f\n", d / r }'
fi
