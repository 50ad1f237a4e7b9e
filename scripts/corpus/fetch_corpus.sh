#!/usr/bin/env bash
# Assembles the parser corpus (JavaScript and TypeScript files of npm packages)
# and the syntax oracle (the typescript package) in a cache outside the repo.
#
#   scripts/corpus/fetch_corpus.sh [--list FILE]
#
# FILE holds one pinned `name@version` a line (default: packages.txt beside
# this script). Packages are fetched with `npm pack --ignore-scripts` and
# unpacked once; a rerun only fetches what is missing. The file
# list goes to $VELKO_CACHE/corpus/<list name>.files (one absolute path a line).
# Exit status 77: npm or the registry cannot be reached (tests skip on it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=npm_fetch.sh
. "$here/npm_fetch.sh"
list="$here/packages.txt"
if [ "${1:-}" = "--list" ] && [ -n "${2:-}" ]; then
  list=$2
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--list FILE]" >&2
  exit 2
fi

cache=${VELKO_CACHE:-$HOME/.cache/velko}
corpus=$cache/corpus
oracle=$cache/oracle
oracle_version=$(cat "$here/oracle_version")
max_bytes=$((4 * 1024 * 1024))      # past this a file is a bundle, not source
minified_line=500                   # average line length that marks minified code
mkdir -p "$corpus/pkgs" "$corpus/tarballs" "$oracle"
exec 9>"$cache/.fetch.lock"
flock 9

# The oracle, pinned: a later major release may drop the API oracle.js uses.
installed=$(node -p "require('$oracle/node_modules/typescript/package.json').version" 2>/dev/null || true)
if [ "$installed" != "$oracle_version" ]; then
  echo "installing typescript@$oracle_version (oracle)"
  npm install "${npm_flags[@]}" --no-save --prefix "$oracle" \
    "typescript@$oracle_version" || npm_failed "cannot install typescript@$oracle_version"
fi

fetch_packages "$list" "$corpus"

out=$corpus/$(basename "$list" .txt).files
find "${dirs[@]}" -type f \( -name '*.js' -o -name '*.mjs' -o -name '*.cjs' -o -name '*.jsx' \
    -o -name '*.ts' -o -name '*.mts' -o -name '*.cts' -o -name '*.tsx' \) \
    ! -name '*.min.*' -size -$((max_bytes / 1024))k -printf '%s\t%p\n' > "$out.all"
{
  awk -F'\t' '$1 <= 65536 { print $2 }' "$out.all"
  # Minified bundles measure the lexer on one endless line and teach nothing.
  awk -F'\t' '$1 > 65536 { printf "%s%c", $2, 0 }' "$out.all" | xargs -0 -r wc -lc |
    awk -v n="$minified_line" '{ lines = $1; bytes = $2; sub(/^ *[0-9]+ +[0-9]+ /, "") }
                                  $0 != "total" && bytes <= (lines + 1) * n'
} | LC_ALL=C sort > "$out.tmp"
rm "$out.all"
mv "$out.tmp" "$out"

echo "corpus: $out"
sed -E 's/.*(\.d\.[mc]?ts)$/\1/; t; s/.*(\.[a-z]+)$/\1/' "$out" | LC_ALL=C sort | uniq -c | sort -rn |
  awk '{ printf "  %-7s %7d\n", $2, $1; n += $1 } END { printf "  %-7s %7d\n", "total", n }'
tr "\n" "\0" < "$out" | du -cb --apparent-size --files0-from=- | tail -1 | awk '{ printf "  %-7s %7.1f MB\n", "size", $1 / 1e6 }'
