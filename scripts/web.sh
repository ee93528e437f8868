#!/usr/bin/env bash
# Builds the browser game into build-web/: index.html, dicejar.js, dicejar.wasm, dicejar.data (the
# resources packed for preloading), the manifest and the service worker. From a fresh machine: it
# installs what it needs, builds the desktop tree for the generated pictures and sounds, then the
# web tree with Debian's emscripten.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-web}
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"

# Debian's emscripten runs its tools with Debian's node modules (acorn); the machine's own node
# may not look there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDJ_WEB_RESOURCES="$root/build/Resources" >/dev/null
cmake --build "$out" --parallel "$(nproc)"
