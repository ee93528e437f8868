#!/usr/bin/env bash
# Serves the web build on 127.0.0.1: scripts/web-serve.sh [PORT] (8080 when none is given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8080}
case "$port" in
  ''|*[!0-9]*) echo "web-serve: the port must be a number, not '$port'" >&2; exit 2 ;;
esac
dir=${DJ_WEB_DIR:-$root/build-web}
[ -f "$dir/index.html" ] || { echo "web-serve: no build in $dir; run scripts/web.sh first" >&2; exit 2; }
exec python3 "$root/scripts/web_serve.py" "$dir" "$port"
