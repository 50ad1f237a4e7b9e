#!/usr/bin/env bash
# Peak memory and time of a run whose framework definitions ask for a large
# expansion from a small text: brace alternatives aliased many times in a
# YAML framework file, the same alternatives written out in a JSON file and
# inline in .dormi.json, a long variable value substituted many times (a
# definition's default, and a value set by a config file), and one entry
# glob aliased many times. Each input is generated in a temporary
# directory beside a two-file project; velko runs there once per input
# under /usr/bin/time, and the script prints the exit code, the maximum
# resident set size, the elapsed time and the first line of standard error.
#
#   bench/framework_expansion_bench.sh [--tool PATH] [--timeout SECONDS]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
tool=$repo/build/velko
timeout=300
while [ $# -gt 0 ]; do
  case $1 in
    --tool) tool=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    *) echo "usage: $0 [--tool PATH] [--timeout SECONDS]" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "framework_expansion_bench: $tool is not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "framework_expansion_bench: needs /usr/bin/time" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'EOF'
import json, os, sys

work = sys.argv[1]
# "c{a,b}...{a,b}.js": ten groups, 1,024 names.
pattern = "c" + "{a,b}" * 10 + ".js"

def case(name, files):
    root = os.path.join(work, name)
    os.makedirs(os.path.join(root, "src"))
    with open(os.path.join(root, "package.json"), "w") as f:
        f.write('{"name": "bench", "main": "src/index.js"}\n')
    with open(os.path.join(root, "src", "index.js"), "w") as f:
        f.write('import { a } from "./a.js";\nconsole.log(a);\n')
    with open(os.path.join(root, "src", "a.js"), "w") as f:
        f.write("export const a = 1;\nexport const b = 2;\n")
    for file_name, text in files.items():
        with open(os.path.join(root, file_name), "w") as f:
            f.write(text)

# One pattern, aliased 25,000 times.
case("yaml-braces-aliased", {"velko.frameworks.yaml":
     'frameworks:\n  - name: braces\n    detect:\n      configFiles: [&p "' + pattern + '"' +
     ", *p" * 25000 + "]\n"})

# The same pattern written out, about 1.2 MB.
written = {"name": "braces", "detect": {"configFiles": [pattern] * 21000}}
case("json-braces-written", {"velko.frameworks.json": json.dumps({"frameworks": [written]})})

# Inline in the configuration file, about 3.5 MB.
inline = {"name": "braces", "detect": {"configFiles": [pattern] * 61000}}
case("dormi-inline-braces", {".dormi.json": json.dumps({"deadCode": {"frameworks": [inline]}})})

# A 1 MiB variable value substituted into 1,000 loaded directories and
# 1,000 entry globs, in the directory the framework is detected in.
variables = ("frameworks:\n  - name: variables\n    detect:\n      configFiles: [package.json]\n"
             "    variables:\n      v: " + "x" * (1 << 20) + "\n    directories: [" +
             ", ".join('"${v}/d%d"' % i for i in range(1000)) + "]\n    entry: [&e \"${v}/*.js\"" +
             ", *e" * 999 + "]\n")
case("yaml-variable-repeated", {"velko.frameworks.yaml": variables})

# The same with the value set by a config file of the project, in place
# of a short default: 300 loaded directories.
value_from_config = ("frameworks:\n  - name: configured\n    detect:\n      configFiles: [vars.json]\n"
                     "    variables:\n      v: src\n    directories: [" +
                     ", ".join('"${v}/d%d"' % i for i in range(300)) + "]\n")
case("yaml-variable-from-config", {"velko.frameworks.yaml": value_from_config,
                                   "vars.json": json.dumps({"v": "x" * (1 << 20)})})

# One entry glob aliased 900,000 times.
case("yaml-glob-aliased", {"velko.frameworks.yaml":
     "frameworks:\n  - name: globs\n    detect:\n      configFiles: [package.json]\n"
     '    entry: [&g "src/**/*.{js,ts}"' + ", *g" * 900000 + "]\n"})
EOF

printf '%-26s %9s %5s %12s %10s  %s\n' case input exit "peak RSS MB" seconds "standard error"
for dir in "$work"/*/; do
  name=$(basename "$dir")
  input=$(find "$dir" -maxdepth 1 -type f \( -name 'velko.*' -o -name '.dormi.json' -o -name 'vars.json' \) -printf '%s\n' | awk '{ s += $1 } END { print s }')
  cd "$dir"
  set +e
  /usr/bin/time -v -o "$work/$name.time" timeout "$timeout" "$tool" --no-colors . >"$work/$name.out" 2>"$work/$name.err"
  code=$?
  set -e
  cd "$work"
  rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$work/$name.time")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; printf "%.2f", s}' "$work/$name.time")
  [ "$code" = 124 ] && code="timeout"
  printf '%-26s %9s %5s %12s %10s  %s\n' "$name" "$input" "$code" "$rss" "$wall" "$(head -c 160 "$work/$name.err" | head -1)"
done
