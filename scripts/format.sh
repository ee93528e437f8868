#!/usr/bin/env bash
# Formats every C and C++ source the project owns with the pinned clang-format and the repository's
# .clang-format; with --check it changes nothing and fails on the first file that differs.
#   bash scripts/format.sh [--check]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# One version for everyone: another clang-format lays the same code out differently.
tool=clang-format-14
command -v "$tool" >/dev/null || { echo "format: $tool is missing; run scripts/setup.sh" >&2; exit 2; }
cd "$root"
mapfile -t files < <(git ls-files 'Classes/*' 'app/*' 'bench/*' 'engine/*' 'fuzz/*' 'host/*' 'tests/*' 'tools/*' |
                     grep -E '\.(c|cc|cpp|h|hpp)$')
case "${1:-}" in
  --check) "$tool" --dry-run -Werror "${files[@]}" ;;
  "") "$tool" -i "${files[@]}" ;;
  *) echo "usage: bash scripts/format.sh [--check]" >&2; exit 2 ;;
esac
