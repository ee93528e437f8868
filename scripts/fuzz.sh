#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 19, ASan + UBSan) and runs each for SECONDS (default 60), from its
# seeds in fuzz/corpus/NAME with fuzz/dict/NAME.dict where there is one. New inputs go to a scratch
# corpus under the build folder, never into the repository. Fails when any target crashes; the input
# that did is kept under build-fuzz/crashes/ (make it a unit test case).
#   scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
case "$seconds" in '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;; esac
build=${DJ_FUZZ_BUILD_DIR:-$root/build-fuzz}
bash "$root/scripts/setup.sh"
CC=clang-19 CXX=clang++-19 bash "$root/scripts/build.sh" "$build" -DDJ_FUZZ=ON -DDJ_BUILD_TESTS=OFF \
  -DDJ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do names+=("$(basename "$source" _fuzz.cpp)"); done
fi
mkdir -p "$build/crashes"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for name in "${names[@]}"; do
  work="$build/corpus/$name"
  mkdir -p "$work"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
        -artifact_prefix="$build/crashes/$name-" -print_final_stats=1)
  [ -f "$root/fuzz/dict/$name.dict" ] && args+=(-dict="$root/fuzz/dict/$name.dict")
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/${name}_fuzz" "${args[@]}" "$work" "$root/fuzz/corpus/$name" >"$build/$name.log" 2>&1; then
    tail -40 "$build/$name.log"
    failed+=("$name")
  else
    grep -E "stat::number_of_executed_units" "$build/$name.log" | sed "s/^/fuzz: $name /" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in ${failed[*]} (inputs in $build/crashes/)" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
