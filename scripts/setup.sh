#!/usr/bin/env bash
# Installs the Debian packages Dice Jar needs. Quiet and quick when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libgl1-mesa-dri
  libpng-dev zlib1g-dev libminizip-dev libcurl4-openssl-dev libssl-dev
  rapidjson-dev libtinyxml2-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core libmp3lame-dev
  xvfb xauth python3
  desktop-file-utils appstream openbox xdotool x11-utils
  clang-19 libclang-rt-19-dev llvm-19 clang-format-14
  emscripten libstb-dev chromium nodejs npm
)

root=$(cd "$(dirname "$0")/.." && pwd)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A machine with its own node and npm keeps them; Debian's are only for one without.
if command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p"); done
  missing=("${kept[@]}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser tests' driver and the wasm unit suites' XML parser, at the versions pinned in the lock file.
if [ ! -d "$root/tests/web/node_modules/playwright-core" ] || [ ! -d "$root/tests/web/node_modules/@xmldom/xmldom" ]; then
  (cd "$root/tests/web" && npm ci --silent --no-audit --no-fund)
fi
