#!/usr/bin/env bash
# Builds the Python parser fuzz target (fuzz/build.sh) and runs it.
#   fuzz/run_py_fuzz.sh [SECONDS] [extra libFuzzer flags...]
# Work files (build, corpus, crashes) go to ${VELKO_FUZZ_DIR:-~/.cache/velko/fuzz-py}.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
out="${VELKO_FUZZ_DIR:-$HOME/.cache/velko/fuzz-py}"
mkdir -p "$out/corpus" "$out/crashes"
fuzzer="$(fuzz/build.sh py_parser_fuzzer "$out")"

# Seeds: a few hand-written texts covering the grammar's corners, once.
if [ -z "$(ls -A "$out/corpus")" ]; then
  i=0
  while IFS= read -r line; do
    printf '%b' "$line" > "$out/corpus/seed-$i"
    i=$((i + 1))
  done <<'SEEDS'
import a.b as c, d\nfrom ..e import (f, g as h)\nfrom . import *\n
@dec(1)\nclass A(B, metaclass=M):\n    x: int = 1\n    def f(self, a, /, b=2, *args, c, d=3, **kw) -> None:\n        return [i for i in range(10) if i % 2]\n
async def g():\n    async with a as b, c:\n        await x\n    async for y in z:\n        yield y\n
match cmd:\n    case [1, *rest] | {"k": v, **kw} if v > 0:\n        pass\n    case Point(x=0, y=_) as pt:\n        pass\n    case -1 + 2j | None | "s" | a.b:\n        pass\n
print(f"{a!r:>{w}} and {b=}" "x" f'{"nested"}' rf"\\\\{c}" t"{d}")\n
type T[K: int, *Ts, **P = str] = dict[K, P]\nx = lambda a, *b, **c: a if b else c\n
try:\n    pass\nexcept* ValueError as e:\n    pass\nelse:\n    pass\nfinally:\n    del a[1:2, ::3], b.c\n
if x:\n\tpass\nelif (y := 1):\n    while not z: continue\nelse: raise E from F\n
s = b'\\x00' '''a\\\n b''' "\\N{BULLET}" u'\\u00e9'\nn = 0x_FF + 0o17 + 0b1 + 1_000.5e-3j + .5\n
with (open(a) as f, open(b) as g):\n    global q; nonlocal r; assert s, "m"\n
SEEDS
fi

exec "$fuzzer" "$out/corpus" -artifact_prefix="$out/crashes/" -max_total_time="$seconds" \
  -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$@"
