#!/usr/bin/env bash
# Runs the wasm unit suites under node: tests/wasm/run.sh [BUILD_DIR] (build-web by default, after
# `cmake --build BUILD_DIR --target wasm_unit`). Each test suite runs in a node of its own, as each
# test file has a program of its own in the desktop build (the engine's singletons start afresh).
# Prints what is left out and why, each failing suite's output, and "wasm: N passed, N failed".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build-web}
program=$build/wasm_unit.js
[ -f "$program" ] || { echo "wasm unit: $program is not built" >&2; exit 2; }
# node 20's own fetch would shadow the one the program brings; the XML reader needs a DOMParser.
node_args=(--no-experimental-fetch -r "$here/node-dom.js")

# The files the build left out (named here or including a desktop library), then the tests.
{ cat "$build/wasm_unit_left_out.txt"; grep -E '^[A-Z][A-Za-z_0-9]*\.[A-Za-z_0-9]+:' "$here/skipped.txt"; } |
  grep . | sed 's/^/wasm unit: left out: /'
# The tests left out of the run, as a negative filter.
skipped_tests=$(sed -nE 's/^([A-Z][A-Za-z_0-9]*\.[A-Za-z_0-9]+):.*/\1/p' "$here/skipped.txt" | paste -sd: -)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
node "${node_args[@]}" "$program" --gtest_list_tests | grep -E '^[A-Za-z_0-9/]+\.$' | sed 's/\.$//' > "$out/suites"
export program out skipped_tests
export node_args_text="${node_args[*]}"
run_suite() {
  # A suite that hangs fails (after ten minutes) instead of holding up the run.
  # shellcheck disable=SC2086
  if timeout 600 node $node_args_text "$program" --gtest_filter="$1.*${skipped_tests:+-$skipped_tests}" \
       --gtest_brief=1 > "$out/${1//\//_}.log" 2>&1; then
    echo pass > "$out/${1//\//_}.status"
  else
    echo fail > "$out/${1//\//_}.status"
  fi
}
export -f run_suite
xargs -P "$(nproc)" -I{} bash -c 'run_suite "$@"' _ {} < "$out/suites"

passed=0 failed=0
while read -r suite; do
  log="$out/${suite//\//_}.log"
  tests=$(grep -cE '^\[       OK \]' "$log" || true)
  # --gtest_brief prints only failures; the count of a passing suite is in its summary.
  ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$log")
  bad=$(grep -cE '^\[  FAILED  \] [A-Za-z]' "$log" || true)
  if [ "$(cat "$out/${suite//\//_}.status")" = pass ]; then
    passed=$((passed + ${ran:-$tests}))
  else
    echo "wasm unit: $suite FAILED:"
    grep -v '^\[warn\]\|^\[info\]' "$log" | cut -c1-400 | tail -40
    failed=$((failed + (bad > 0 ? bad : 1)))
    passed=$((passed + ${ran:-0} - bad))
  fi
done < "$out/suites"
echo "wasm: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
