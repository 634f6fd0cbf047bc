#!/usr/bin/env bash
# Installs what is missing, builds Pixvale with its tests (AddressSanitizer and
# UBSan on) and runs every test. Extra arguments go to ctest (e.g. -R Png).
# PIXVALE_JOBS caps the build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test

build=build-test
# clang, with Qt's, Qt Test's and GoogleTest's headers precompiled once
# (cmake/Pixvale.cmake): the suite compiles in under half of GCC's time. A
# folder configured with another compiler is configured afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# -O1 with line tables: quick to build, fast enough under the sanitizers, and
# sanitizer reports still name the file and line. Warnings are errors here only.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DPIXVALE_TESTS=ON -DPIXVALE_SANITIZE=ON -DPIXVALE_WERROR=ON >/dev/null
cmake --build "$build" -j "${PIXVALE_JOBS:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen
# Freed memory waits in a quarantine of 128 MB, not 256, and the allocator keeps
# it mapped: pictures' large blocks were otherwise faulted in again and again,
# a fifth of a test's processor time. A use after free is still reported until
# 128 MB more have been freed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=128:allocator_release_to_os_interval_ms=-1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# A test that hangs fails after ten minutes instead of holding the run.
jobs="${PIXVALE_JOBS:-$(nproc)}"
run_tests() { ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"; }
# The browser's fixtures mostly wait for its pages: they run beside the other
# tests' jobs (one at a time, two from four cores), so that no core idles.
browser_log="$build/browser-tests.log"
run_tests -L browser -j $((jobs >= 4 ? 2 : 1)) "$@" >"$browser_log" 2>&1 &
browser=$!
status=0
run_tests -LE browser -j "$jobs" "$@" || status=$?
wait "$browser" || status=$?
echo "The browser's tests:"
cat "$browser_log"
exit "$status"
