#!/usr/bin/env bash
# Measures the game's CPU use in a real window: in the foreground, then hidden (unmapped, as a
# minimised window is without a window manager). Needs xvfb-run and xdotool.
#   bash scripts/idle-cpu.sh [BUILD_DIR] [SECONDS]
# Prints both figures in % of one core; exits 1 when the hidden game uses 2 % or more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-5}
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$seconds"; fi
data=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$data"' EXIT
echo '{"wanguo": true}' >"$data/settings.json"
"$build/dicejar" --data-dir "$data" --mute --ads off --log-level error &
pid=$!
window=$(xdotool search --sync --pid "$pid" --name "Dice Jar" | head -1)
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
measure() {
    local before after
    before=$(cpu); sleep "$seconds"; after=$(cpu)
    awk -v d=$((after - before)) -v t="$ticks" -v s="$seconds" 'BEGIN {printf "%.1f", 100 * d / t / s}'
}
sleep 2  # past the loading screen
shown=$(measure)
xdotool windowunmap --sync "$window"
sleep 1
hidden=$(measure)
xdotool windowmap --sync "$window"
echo "foreground: ${shown} % of a core; hidden: ${hidden} % of a core"
awk -v h="$hidden" 'BEGIN {exit !(h < 2)}'
