#!/usr/bin/env bash
# Figures of the web build (not a test): transfer sizes, the time to the first hall frame in headless
# chromium, and frame times of the idle hall and of play. scripts/web-bench.sh [SECONDS] (60 each).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
case "$seconds" in ''|*[!0-9]*) echo "web-bench: SECONDS must be a whole number" >&2; exit 2 ;; esac
[ -f "$root/build-web/dicejar.wasm" ] || bash "$root/scripts/web.sh"
for f in dicejar.wasm dicejar.js dicejar.data index.html; do
  python3 - "$root/build-web/$f" <<'PY'
import gzip, os, sys
path = sys.argv[1]
raw = open(path, "rb").read()
print(f"{os.path.basename(path):14} {len(raw) / 1024:9.1f} KiB, gzip {len(gzip.compress(raw, 9)) / 1024:9.1f} KiB")
PY
done
cd "$root/tests/web" && node bench.js "$seconds"
