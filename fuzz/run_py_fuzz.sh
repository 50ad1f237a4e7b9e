#!/usr/bin/env bash
# Builds a Python fuzz target (fuzz/build.sh) and runs it.
#   fuzz/run_py_fuzz.sh [parser|analysis] [SECONDS] [extra libFuzzer flags...]
# parser (the default): the parser and the string operations on arbitrary
# bytes. analysis: the whole analysis of one file (parser and collector) on
# UTF-8 text, checking the invariants the module graph relies on.
# Work files (build, corpus, crashes) go to ${VELKO_FUZZ_DIR:-~/.cache/velko/fuzz-py}
# (fuzz-py-analysis for the analysis target).
set -euo pipefail
cd "$(dirname "$0")/.."
target=parser
case "${1:-}" in parser|analysis) target=$1; shift ;; esac
seconds="${1:-600}"
shift || true
if [ "$target" = analysis ]; then
  out="${VELKO_FUZZ_DIR:-$HOME/.cache/velko/fuzz-py-analysis}"
else
  out="${VELKO_FUZZ_DIR:-$HOME/.cache/velko/fuzz-py}"
fi
mkdir -p "$out/corpus" "$out/crashes"
if [ "$target" = analysis ]; then
  binary=py_collector_fuzzer
  # The analysis target reads a first byte that picks the file name.
  lead='\x00'
else
  binary=py_parser_fuzzer
  lead=
fi
fuzzer="$(fuzz/build.sh "$binary" "$out")"

# Seeds: a few hand-written texts covering the grammar's and the
# collector's corners, and the Python files of the end-to-end fixtures, once.
if [ -z "$(ls -A "$out/corpus")" ]; then
  i=0
  while IFS= read -r -d '' f; do
    { printf "$lead"; cat "$f"; } > "$out/corpus/fixture-$i"
    i=$((i + 1))
  done < <(find tests/fixtures -name '*.py' -print0)
  i=0
  while IFS= read -r line; do
    printf "$lead%b" "$line" > "$out/corpus/seed-$i"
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
__all__ = ['a'] + ['b']\n__all__ += ('c',)\nfrom . import a, b as b  # noqa: F401\nimport x.y as x_y\n
class A(B):\n    x = y = 1\n    @abc.abstractmethod\n    def f(self) -> 'List[A.B]':\n        def g(): return self.x\n        return getattr(self, 'f')\n
try:\n    import json\nexcept ImportError:\n    json = None\ndef f(a: 'x.y' = 1, *b: "Z", **c): d['k'] = e[f]; obj.m[0] = 1\n
@app.route('/')\n@functools.lru_cache(maxsize=None)\nasync def h():\n    global g\n    (a, [b, *c]) = d = e\n
SEEDS
fi

exec "$fuzzer" "$out/corpus" -artifact_prefix="$out/crashes/" -max_total_time="$seconds" \
  -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$@"
