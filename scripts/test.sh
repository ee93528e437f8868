#!/usr/bin/env bash
# Sets up, builds and runs every test: all suites in the normal build, then the unit and e2e
# suites again under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh"
# One layout for every source, checked first: it takes a second.
bash "$root/scripts/format.sh" --check

bash "$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

# The web build in Debian's chromium: touch on a phone-shaped page, mouse and keys on a desktop one,
# the saved game across reloads and hidden pages, offline play.
bash "$root/scripts/web.sh"
(cd "$root/tests/web" && npm test)
# The unit suites built as the page's wasm and run under node (what cannot run there is named).
NODE_PATH=/usr/share/nodejs cmake --build "$root/build-web" --target wasm_unit --parallel "$jobs"
bash "$root/tests/wasm/run.sh" "$root/build-web"

bash "$root/scripts/build.sh" "$root/build-asan" -DDJ_SANITIZE=ON -DDJ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
export UBSAN_OPTIONS=print_stacktrace=1
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -L unit
# The binary's headless runs load Mesa, whose driver allocations are reported as leaks from an
# unloaded module at exit; leaks in our own code are the unit suite's to find.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -L e2e
# A short soak: the bot plays a minute under the sanitizers with its checks on; memory must stay flat.
bash "$root/scripts/soak.sh" 60 "$root/build-asan"

# Every reader of outside data under libFuzzer for a short while (20 s each); any crash fails.
bash "$root/scripts/fuzz.sh" 20
