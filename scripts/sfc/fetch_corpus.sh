#!/usr/bin/env bash
# Assembles the component corpus (the .vue, .svelte and .astro files of npm
# packages that ship component sources) and the compilers that judge our
# splits (oracle_versions beside this script), in a cache outside the repo.
#
#   scripts/sfc/fetch_corpus.sh [--list FILE]
#
# FILE holds one pinned `name@version` a line (default: packages.txt beside
# this script). Packages are fetched with `npm pack --ignore-scripts` and
# unpacked once; a rerun only fetches what is missing. The file list goes to
# $VELKO_CACHE/sfc-corpus/<list name>.files, one absolute path a line.
# Exit status 77: npm or the registry cannot be reached (tests skip on it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../corpus/npm_fetch.sh
. "$here/../corpus/npm_fetch.sh"
list="$here/packages.txt"
if [ "${1:-}" = "--list" ] && [ -n "${2:-}" ]; then
  list=$2
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--list FILE]" >&2
  exit 2
fi

cache=${VELKO_CACHE:-$HOME/.cache/velko}
corpus=$cache/sfc-corpus
oracle=$cache/sfc-oracle
max_bytes=$((1024 * 1024))   # past this a file is generated, not written
mkdir -p "$corpus/pkgs" "$corpus/tarballs" "$oracle"
exec 9>"$cache/.sfc-fetch.lock"
flock 9

# The compilers, pinned: the oracle reads their parse results, whose shape
# changes between major releases.
wanted=$(grep -v '^#' "$here/oracle_versions" | tr '\n' ' ')
if [ "$(cat "$oracle/.installed" 2>/dev/null)" != "$wanted" ]; then
  echo "installing $wanted(oracle)"
  # shellcheck disable=SC2086
  npm install "${npm_flags[@]}" --no-save --prefix "$oracle" $wanted || npm_failed "cannot install $wanted"
  echo "$wanted" > "$oracle/.installed"
fi

fetch_packages "$list" "$corpus"

out=$corpus/$(basename "$list" .txt).files
find "${dirs[@]}" -type f \( -name '*.vue' -o -name '*.svelte' -o -name '*.astro' \) \
    -size -$((max_bytes / 1024))k | LC_ALL=C sort > "$out.tmp"
mv "$out.tmp" "$out"

echo "corpus: $out"
for dir in "${dirs[@]}"; do
  printf '  %-48s %5d\n' "$(basename "$dir")" "$(grep -c "^$dir/" "$out" || true)"
done
sed -E 's/.*\.([a-z]+)$/\1/' "$out" | LC_ALL=C sort | uniq -c | awk '{ printf "  %-48s %5d\n", $2, $1; n += $1 } END { printf "  %-48s %5d\n", "total", n }'
