#!/usr/bin/env bash
# Soak: the bot plays with its checks on, in one process under AddressSanitizer + UndefinedBehavior-
# Sanitizer with leak detection, for a set time; then games, moves, checks and the resident memory
# over time, and the memory's slope after the warm-up.
#   scripts/soak.sh [SECONDS (600)] [BUILD_DIR (build-asan)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=${2:-$root/build-asan}
max_slope=${SOAK_MAX_SLOPE_KIB_PER_MIN:-256}
# A slope over a shorter span after the warm-up is shown but not judged: the sanitizer's allocator
# moves the resident size by a megabyte or two either way from one sample to the next.
judged_span=${SOAK_JUDGED_SECONDS:-300}
# Per game: judged over at least this many games after the warm-up (the release build plays about
# ten thousand in a few minutes; the sanitizer's build far fewer).
max_game_slope=${SOAK_MAX_SLOPE_KIB_PER_GAME:-0.05}
judged_games=${SOAK_JUDGED_GAMES:-2000}
if [ ! -x "$build/dicejar" ]; then
  bash "$root/scripts/build.sh" "$build" -DDJ_SANITIZE=ON -DDJ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/dicejar-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$build/soak.log
status=0
# A small quarantine, handed back to the system, so the resident size follows what the game holds
# rather than the sanitizer's store of freed blocks.
ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16:allocator_release_to_os_interval_ms=500 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/dicejar" --no-render --bot 100000000 --bot-for "$seconds" --bot-check \
  --seed "${SOAK_SEED:-1}" --data-dir "$work/data" >"$work/summary.txt" 2>"$log" || status=$?
cat "$work/summary.txt"
grep '^bot: ' "$log" || true
if [ "$status" -ne 0 ]; then
  tail -40 "$log"
  echo "soak: the run failed with status $status (log $log)"
  exit 1
fi
# "bot: T s, G games, M moves, C checks, rss R KiB": least-squares lines through (T, R) and (G, R)
# after the first quarter of the samples. Growth that follows the games played shows in the slope
# per game, which a slow or a fast machine does not change.
grep '^bot: .* rss ' "$log" | awk -v max="$max_slope" -v span="$judged_span" \
  -v maxgame="$max_game_slope" -v games="$judged_games" '
  function slope(x, from,   i, n, sx, sr, sxx, sxr) {
    for (i = from; i <= NR; i++) { n++; sx += x[i]; sr += r[i]; sxx += x[i] * x[i]; sxr += x[i] * r[i] }
    return (n * sxx - sx * sx) > 0 ? (n * sxr - sx * sr) / (n * sxx - sx * sx) : 0
  }
  { t[NR] = $2; g[NR] = $4; r[NR] = $(NF - 1) }
  END {
    if (NR < 4) { print "soak: too few memory samples for a slope"; exit 0 }
    from = int(NR / 4) + 1
    perMinute = slope(t, from) * 60
    perGame = slope(g, from)
    printf "soak: resident memory %d KiB after warm-up, %d KiB at the end; slope %.1f KiB/min, %.3f KiB per game over %d games\n", r[from], r[NR], perMinute, perGame, g[NR] - g[from]
    status = 0
    if (t[NR] - t[from] < span) printf "soak: %d s after the warm-up is too short to judge the slope per minute\n", t[NR] - t[from]
    else if (perMinute > max) { printf "soak: memory grows faster than %d KiB/min\n", max; status = 1 }
    if (g[NR] - g[from] < games) printf "soak: %d games after the warm-up are too few to judge the slope per game\n", g[NR] - g[from]
    else if (perGame > maxgame) { printf "soak: memory grows by more than %.3f KiB per game\n", maxgame; status = 1 }
    exit status
  }'
