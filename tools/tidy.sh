#!/usr/bin/env bash
# Runs clang-tidy's short check set (.clang-tidy: bugprone, performance,
# naming) on the C++ sources changed against a revision, HEAD by default
# (uncommitted and untracked files too), and on the program's headers they
# include. Any warning fails the run. Each source is read alone, with the
# compile commands of the test build's options and the benchmarks: the test
# build compiles its sources in batches and its compile commands name the
# batches, so build-tidy is configured with the same options, one command per
# source, on first use (PIXVALE_BUILD names another folder). A source that
# includes its own moc output ("Name.moc") gets it made by moc beside the run.
# PIXVALE_JOBS sources are read at once (every core when unset).
# PIXVALE_TIDY_MOST=n reads only the n sources with the most changed lines and
# names the others, so that CI stays within its time after a large merge.
# Usage: tools/tidy.sh [revision]   e.g. tools/tidy.sh main
set -euo pipefail
cd "$(dirname "$0")/.."
base="${1:-HEAD}"
build="${PIXVALE_BUILD:-build-tidy}"
if ! grep -qs '^PIXVALE_BENCH:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXVALE_TESTS=ON -DPIXVALE_BENCH=ON \
    -DPIXVALE_SANITIZE=ON -DPIXVALE_WERROR=ON -DPIXVALE_UNITY=OFF >/dev/null
fi
# The changed sources, most changed lines first (an untracked file counts its own).
mapfile -t files < <({
  git diff --numstat --no-renames --diff-filter=AM "$base" -- '*.cpp' | awk '{ print $1 + $2, $3 }'
  git ls-files --others --exclude-standard -- '*.cpp' | while read -r file; do
    echo "$(wc -l <"$file") $file"
  done
} | sort -k1,1nr -k2 | awk '!seen[$2]++ { print $2 }')
if [ ${#files[@]} -eq 0 ]; then
  echo "No changed C++ sources against $base."
  exit 0
fi
most="${PIXVALE_TIDY_MOST:-${#files[@]}}"
if [ "${#files[@]}" -gt "$most" ]; then
  echo "clang-tidy reads the $most most changed of ${#files[@]} changed sources; not read:"
  printf '  %s\n' "${files[@]:$most}"
  files=("${files[@]:0:$most}")
fi
mocs="$(mktemp -d)"
trap 'rm -rf "$mocs"' EXIT
moc="$(qtpaths6 --query QT_HOST_LIBEXECS)/moc"
for file in "${files[@]}"; do
  { grep -oE '^#include "[^"/]+\.moc"' "$file" || true; } | cut -d'"' -f2 | while read -r name; do
    "$moc" -o "$mocs/$name" "$file"
  done
done
# The build's GCC-only flags mean nothing to clang: they are not reported.
printf '%s\n' "${files[@]}" | xargs -P "${PIXVALE_JOBS:-$(nproc)}" -n 1 \
  clang-tidy -p "$build" --quiet --warnings-as-errors='*' --extra-arg=-Wno-unknown-warning-option \
  --extra-arg=-Wno-unused-command-line-argument --extra-arg=-I"$mocs"
