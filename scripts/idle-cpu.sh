#!/usr/bin/env bash
# Measures the game's CPU use in a real window: in the foreground with the sign-in popup up (a
# fresh player's first screen), then on the hall once Esc has closed it, then hidden (unmapped, as a
# minimised window is without a window manager). Needs xvfb-run and xdotool.
#   bash scripts/idle-cpu.sh [BUILD_DIR] [SECONDS] [WxH]
# Prints the figures in % of one core; exits 1 when the hidden game uses 2 % or more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-5}
size=${3:-}
if [ -z "${DISPLAY:-}" ]; then
  # The default window on a 1280 x 1024 screen; a screen large enough for a window of the given size.
  screen=1280x1024x24
  [ -n "$size" ] && screen=1920x1080x24
  exec xvfb-run -a -s "-screen 0 $screen" bash "$0" "$build" "$seconds" "$size"
fi
data=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$data"' EXIT
echo '{"wanguo": true}' >"$data/settings.json"
"$build/dicejar" --data-dir "$data" --mute --ads off --log-level error ${size:+--size "$size"} &
pid=$!
window=$(xdotool search --sync --pid "$pid" --name "Dice Jar" | head -1)
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
measure() {
    local before after
    before=$(cpu); sleep "$seconds"; after=$(cpu)
    awk -v d=$((after - before)) -v t="$ticks" -v s="$seconds" 'BEGIN {printf "%.1f", 100 * d / t / s}'
}
sleep 6  # past the loading screen and the sign-in popup's arrival
popup=$(measure)
xdotool windowfocus --sync "$window" key Escape
sleep 2  # the popup's way out
hall=$(measure)
xdotool windowunmap --sync "$window"
sleep 1
hidden=$(measure)
xdotool windowmap --sync "$window"
echo "foreground, sign-in popup: ${popup} % of a core; foreground, hall: ${hall} % of a core; hidden: ${hidden} % of a core"
awk -v h="$hidden" 'BEGIN {exit !(h < 2)}'
