#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages, when
# it is missing. Safe to run again: it does nothing when all is there.
#   scripts/setup.sh             the build and the tests
#   scripts/setup.sh --sanitize  also clang and libFuzzer, for the sanitizer
#                                build and the fuzz targets (.ci/run)
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config python3
  libgtest-dev nlohmann-json3-dev libyaml-cpp-dev libicu-dev
)
if [ "${1:-}" = "--sanitize" ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "setup: these packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
