#!/usr/bin/env bash
# Runs clang-tidy's short check set (.clang-tidy: bugprone, performance,
# naming) on the C++ sources changed against a revision, HEAD by default
# (uncommitted and untracked files), with the compile commands of the test
# build's options. The test build compiles test sources in batches, and its
# compile commands name the batches: build-tidy is configured with the same
# options, one command per source, on first use (PIXVALE_BUILD names another).
# Usage: tools/tidy.sh [revision]   e.g. tools/tidy.sh main
set -euo pipefail
cd "$(dirname "$0")/.."
base="${1:-HEAD}"
build="${PIXVALE_BUILD:-build-tidy}"
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXVALE_TESTS=ON \
    -DPIXVALE_SANITIZE=ON -DPIXVALE_WERROR=ON -DPIXVALE_UNITY=OFF >/dev/null
fi
mapfile -t files < <({
  git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp'
  git ls-files --others --exclude-standard -- '*.cpp'
} | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "No changed C++ sources against $base."
  exit 0
fi
# The build's GCC-only flags mean nothing to clang: they are not reported.
exec clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option \
  --extra-arg=-Wno-unused-command-line-argument "${files[@]}"
