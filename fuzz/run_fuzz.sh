#!/usr/bin/env bash
# Builds the JavaScript parser fuzz target (fuzz/build.sh) and runs it.
#   fuzz/run_fuzz.sh [SECONDS] [extra libFuzzer flags...]
# Work files (build, corpus, crashes) go to ${VELKO_FUZZ_DIR:-~/.cache/velko/fuzz}.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
out="${VELKO_FUZZ_DIR:-$HOME/.cache/velko/fuzz}"
mkdir -p "$out/corpus" "$out/crashes"

fuzzer="$(fuzz/build.sh js_parser_fuzzer "$out")"

# Seeds: a few hand-written texts covering the grammar's corners, once.
if [ -z "$(ls -A "$out/corpus")" ]; then
  i=0
  while IFS= read -r line; do
    for kind in 0 2 3 6 7; do
      printf "\\x0$kind%s" "$line" > "$out/corpus/seed-$i-$kind"
    done
    i=$((i + 1))
  done <<'SEEDS'
import a, { b as c } from './x'; export default class extends a { #p = 1; static { } }
const f = async <T,>(x: T, ...r: T[]): Promise<T> => { for await (const y of r) yield* y; return x };
type M<K extends string> = { readonly [P in K]?: P extends `a${infer R}` ? R : never };
let re = /[/]+/gu, d = a / 2 /re/ 3, t = tag`x${y}z`, n = 0x1_0n, o = { get x() { return 1 }, ...p };
x = <div a="1" {...p}>{cond ? <A.B /> : <>t&amp;</>}</div>
enum E { A = 1 } namespace N.M { export declare function f(): void; } declare module "m" { }
label: for (let i = 0; i < 1; i++) { if (a) continue label; else break; } switch (x) { case 1: default: }
try { throw new Error() } catch ({ message }) { } finally { }
class C<in out T> implements I { constructor(private readonly x?: number) { super(); } abstract m(): this; }
a?.b?.[c]?.(d) ?? e ||= f &&= g ??= h ** 2 ** 3
SEEDS
fi

exec "$fuzzer" "$out/corpus" -artifact_prefix="$out/crashes/" -max_total_time="$seconds" \
  -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$@"
