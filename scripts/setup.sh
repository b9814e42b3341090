#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
#   scripts/setup.sh           what building and playing needs
#   scripts/setup.sh --tests   also what the tests, the look test and the fuzzer need
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libimgui-dev libbullet-dev librecast-dev
  nlohmann-json3-dev libglm-dev libstb-dev libsqlite3-dev
  fonts-dejavu-core
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth libgl1-mesa-dri
    clang libclang-rt-14-dev
    locales
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
