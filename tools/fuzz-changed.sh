#!/usr/bin/env bash
# Runs each libFuzzer harness of a fuzz build whose reader changed against a
# revision (committed and uncommitted changes) for a minute, from its corpus.
# fuzz/CMakeLists.txt lists each harness with the source folders it reads
# (<build>/fuzz/readers.txt); a change in one of them, or in a folder below,
# selects the harness. PIXVALE_JOBS harnesses run at once (every core when
# unset), and all of them share PIXVALE_FUZZ_SECONDS of wall time (300 by
# default): when more are selected than fit at a minute each, each gets its
# share of it, never less than ten seconds. New inputs go to a scratch corpus
# in the build folder, never into the tree; a crash, leak or hang fails the run
# and leaves its input in <build>/fuzz-runs/<harness>/.
# Usage: tools/fuzz-changed.sh <fuzz build folder> <revision>
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: tools/fuzz-changed.sh <fuzz build folder> <revision>}"
base="${2:?usage: tools/fuzz-changed.sh <fuzz build folder> <revision>}"
readers="$build/fuzz/readers.txt"
if [ ! -f "$readers" ]; then
  echo "No $readers: configure $build with -DPIXVALE_FUZZ=ON." >&2
  exit 1
fi

mapfile -t changed < <(git diff --name-only "$base" --)
selected=()
while read -r program corpus folders; do
  for folder in $folders; do
    for file in "${changed[@]}"; do
      if [[ "$file" == "$folder"/* ]]; then
        selected+=("$program $corpus")
        continue 3
      fi
    done
  done
done <"$readers"
if [ ${#selected[@]} -eq 0 ]; then
  echo "No harness reads what changed against $base."
  exit 0
fi

jobs="${PIXVALE_JOBS:-$(nproc)}"
share=$(("${PIXVALE_FUZZ_SECONDS:-300}" * jobs / ${#selected[@]}))
seconds=$((share > 60 ? 60 : share < 10 ? 10 : share))
echo "Fuzzing ${#selected[@]} harnesses for $seconds s each, $jobs at a time."

export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
export PIXVALE_FUZZ_BUILD="$build" PIXVALE_FUZZ_EACH="$seconds"
fuzz() {
  local program="$1" corpus="$2" seconds="$PIXVALE_FUZZ_EACH" build="$PIXVALE_FUZZ_BUILD"
  local name runs
  name="$(basename "$program")"
  runs="$build/fuzz-runs/$name"
  rm -rf "$runs"
  mkdir -p "$runs/corpus"
  # The first corpus folder takes the new inputs; the tree's is only read.
  if timeout $((seconds + 120)) "$build/$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$runs/" "$runs/corpus" "$corpus" >"$runs/log" 2>&1; then
    echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$runs/log" | grep -o '[0-9]*$') runs, no fault"
  else
    echo "$name found a fault:"
    tail -n 40 "$runs/log"
    return 1
  fi
}
export -f fuzz
printf '%s\n' "${selected[@]}" | xargs -P "$jobs" -L 1 bash -c 'fuzz "$1" "$2"' _
