#!/usr/bin/env bash
# Builds the Python analysis fuzz target (parser and collector) with
# Debian's clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it.
#   fuzz/run_py_collector_fuzz.sh [SECONDS] [extra libFuzzer flags...]
# Work files (binary, corpus, crashes) go to
# ${VELKO_FUZZ_DIR:-~/.cache/velko/fuzz-py-collector}.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
out="${VELKO_FUZZ_DIR:-$HOME/.cache/velko/fuzz-py-collector}"
mkdir -p "$out/corpus" "$out/crashes"
cxx="${CXX_FUZZ:-clang++}"

sources=(
  fuzz/py_collector_fuzzer.cc
  src/lang/python/collector.cc
  src/lang/python/collector_rules.cc
  src/lang/python/ast.cc
  src/lang/python/lexer.cc
  src/lang/python/parser.cc
  src/lang/python/parser_expr.cc
  src/lang/python/parser_pattern.cc
  src/lang/python/parser_stmt.cc
  src/lang/python/strings.cc
  src/lang/identifier.cc
  lib/finder/line_index.cc
  lib/support/fatal.cc
  lib/support/memory.cc
  lib/support/unicode.cc
  lib/support/utf8.cc
)
"$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc -Ilib "${sources[@]}" -licuuc -o "$out/py_collector_fuzzer"

# Seeds: the Python files of the end-to-end fixtures, and a few texts that
# reach the collector's corners, once.
if [ -z "$(ls -A "$out/corpus")" ]; then
  i=0
  while IFS= read -r -d '' f; do
    { printf '\x00'; cat "$f"; } > "$out/corpus/fixture-$i"
    i=$((i + 1))
  done < <(find tests/fixtures -name '*.py' -print0)
  i=0
  while IFS= read -r line; do
    printf '\x01%b' "$line" > "$out/corpus/seed-$i"
    i=$((i + 1))
  done <<'SEEDS'
__all__ = ['a'] + ['b']\n__all__ += ('c',)\nfrom . import a, b as b  # noqa: F401\nimport x.y as x_y\n
class A(B):\n    x = y = 1\n    @abc.abstractmethod\n    def f(self) -> 'List[A.B]':\n        def g(): return self.x\n        return getattr(self, 'f')\n
try:\n    import json\nexcept ImportError:\n    json = None\ndef f(a: 'x.y' = 1, *b: "Z", **c): d['k'] = e[f]; obj.m[0] = 1\n
@app.route('/')\n@functools.lru_cache(maxsize=None)\nasync def h():\n    global g\n    (a, [b, *c]) = d = e\n
SEEDS
fi

exec "$out/py_collector_fuzzer" "$out/corpus" -artifact_prefix="$out/crashes/" -max_total_time="$seconds" \
  -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$@"
