#!/usr/bin/env bash
# Assembles the Python parser corpus in a cache outside the repo: the .py
# files of the Debian packages listed in python-packages.txt (fetched with
# `apt-get download`, unpacked with `dpkg -x`, never installed) and of the
# Python installations under pyenv (their test/ folders hold deliberately
# invalid files, good for the reject side).
#
#   scripts/corpus/fetch_python_corpus.sh [--list FILE] [--no-debs]
#
# The file list goes to $VELKO_CACHE/pycorpus/python.files (one absolute
# path a line); a rerun only fetches what is missing. --no-debs lists the
# pyenv installations alone, in python-ci.files. Exit status 77: no source
# of files at all.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
list="$here/python-packages.txt"
debs=1
while [ $# -gt 0 ]; do
  case $1 in
    --list) list=$2; shift 2 ;;
    --no-debs) debs=0; shift ;;
    *) echo "usage: $0 [--list FILE] [--no-debs]" >&2; exit 2 ;;
  esac
done

cache=${VELKO_CACHE:-$HOME/.cache/velko}
corpus=$cache/pycorpus
max_bytes=$((4 * 1024 * 1024))
mkdir -p "$corpus/debs" "$corpus/pkgs"
exec 9>"$cache/.pyfetch.lock"
flock 9

dirs=()
if [ $debs = 1 ] && command -v apt-get >/dev/null && command -v dpkg >/dev/null; then
  updated=0
  while read -r pkg _; do
    case $pkg in ''|'#'*) continue ;; esac
    dir=$corpus/pkgs/$pkg
    if [ ! -f "$dir/.done" ]; then
      echo "fetching $pkg"
      if ! (cd "$corpus/debs" && apt-get download -q "$pkg" >/dev/null 2>&1); then
        if [ $updated = 0 ]; then
          # Package lists may be missing or stale on a fresh machine.
          apt-get update -q >/dev/null 2>&1 || true
          updated=1
        fi
        if ! (cd "$corpus/debs" && apt-get download -q "$pkg" >/dev/null 2>&1); then
          echo "  cannot download $pkg: left out" >&2
          continue
        fi
      fi
      deb=$(ls -t "$corpus/debs/${pkg}_"*.deb 2>/dev/null | head -1)
      [ -n "$deb" ] || { echo "  no .deb for $pkg: left out" >&2; continue; }
      rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
      dpkg -x "$deb" "$dir.tmp"
      rm -rf "$dir" && mv "$dir.tmp" "$dir" && touch "$dir/.done"
    fi
    dirs+=("$dir")
  done < "$list"
fi
for lib in "${PYENV_ROOT:-$HOME/.pyenv}"/versions/*/lib/python3.*; do
  [ -d "$lib" ] && dirs+=("$lib")
done
[ ${#dirs[@]} -gt 0 ] || { echo "SKIP: no Debian package and no Python installation to read"; exit 77; }

out=$corpus/python.files
[ $debs = 1 ] || out=$corpus/python-ci.files
find "${dirs[@]}" -type f -name '*.py' -size -$((max_bytes / 1024))k -print | LC_ALL=C sort > "$out.tmp"
mv "$out.tmp" "$out"
echo "corpus: $out"
printf '  %-7s %7d\n' files "$(wc -l < "$out")"
tr "\n" "\0" < "$out" | du -cb --apparent-size --files0-from=- | tail -1 | awk '{ printf "  %-7s %7.1f MB\n", "size", $1 / 1e6 }'
