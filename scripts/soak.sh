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
# "bot: T s, G games, M moves, C checks, rss R KiB": a least-squares line through (T, R) after the
# first quarter of the samples.
grep '^bot: .* rss ' "$log" | awk -v max="$max_slope" -v span="$judged_span" '
  { t[NR] = $2; r[NR] = $(NF - 1) }
  END {
    if (NR < 4) { print "soak: too few memory samples for a slope"; exit 0 }
    from = int(NR / 4) + 1
    for (i = from; i <= NR; i++) { n++; st += t[i]; sr += r[i]; stt += t[i] * t[i]; str += t[i] * r[i] }
    slope = (n * str - st * sr) / (n * stt - st * st) * 60
    printf "soak: resident memory %d KiB after warm-up, %d KiB at the end; slope %.1f KiB/min\n", r[from], r[NR], slope
    if (t[NR] - t[from] < span) { printf "soak: %d s after the warm-up is too short to judge the slope\n", t[NR] - t[from]; exit 0 }
    if (slope > max) { printf "soak: memory grows faster than %d KiB/min\n", max; exit 1 }
  }'
