#!/usr/bin/env bash
# Puts every C++ file of the tree (tracked, or new and not ignored) into the
# format of .clang-format, or with --check lists the files that are not in it
# and fails.
# Usage: tools/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  exec clang-format --dry-run --Werror "${files[@]}"
fi
exec clang-format -i "${files[@]}"
