#!/usr/bin/env bash
# Installs what is missing, builds Pixvale with its tests (AddressSanitizer and
# UBSan on) and runs every test. Extra arguments go to ctest (e.g. -R Png).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXVALE_TESTS=ON -DPIXVALE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
