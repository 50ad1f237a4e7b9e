# Sourced by the corpus scripts: npm with bounded retries, the skip (exit
# 77) when npm or its registry cannot be reached, and the fetching of pinned
# packages into a cache folder. Sets `dirs` to the unpacked package folders.
npm_flags=(--silent --fetch-timeout=20000 --fetch-retries=1 --fetch-retry-mintimeout=2000
           --fetch-retry-maxtimeout=5000 --no-audit --no-fund --ignore-scripts)

skip() { echo "SKIP: $*"; exit 77; }
command -v npm >/dev/null || skip "npm is not installed"
command -v node >/dev/null || skip "node is not installed"

npm_failed() {
  if ! npm ping "${npm_flags[@]}" >/dev/null 2>&1; then
    skip "the npm registry cannot be reached"
  fi
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# fetch_packages LIST FOLDER: every `name@version` of LIST packed once into
# FOLDER/tarballs and unpacked into FOLDER/pkgs/<name@version>.
fetch_packages() {
  local list=$1 folder=$2 spec dir tgz
  mkdir -p "$folder/pkgs" "$folder/tarballs"
  dirs=()
  while read -r spec _; do
    case $spec in ''|'#'*) continue ;; esac
    dir=$folder/pkgs/${spec//\//__}
    dirs+=("$dir")
    [ -f "$dir/.done" ] && continue
    echo "fetching $spec"
    tgz=$(cd "$folder/tarballs" && npm pack "${npm_flags[@]}" "$spec") || npm_failed "cannot fetch $spec"
    rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
    # The top folder is "package/" in most tarballs, the bare name in @types ones.
    tar -xzf "$folder/tarballs/$tgz" -C "$dir.tmp" --strip-components=1 --no-same-owner --no-same-permissions
    chmod -R u+rwX "$dir.tmp"
    rm -rf "$dir" && mv "$dir.tmp" "$dir" && touch "$dir/.done"
  done < "$list"
}
