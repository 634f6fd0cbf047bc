#!/usr/bin/env bash
# Starts every benchmark program built under <build>/bench once, on its
# smallest case with the least measuring time, so that a benchmark that no
# longer starts, throws or crashes fails the run instead of rotting until the
# next time someone measures. The figures mean nothing here: in a sanitizer
# build they are not measured, only run. Each program gets PIXVALE_SMOKE_SECONDS
# (300 by default) before it counts as hung. Prints each program's time.
# Usage: tools/bench-smoke.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: tools/bench-smoke.sh <build folder>}"

# The filter of each program's smallest case (a --benchmark_filter regex). A
# program not named here runs the first benchmark it lists; "-" runs nothing.
declare -A smallest=(
  # Started by bench_startup as its yardstick, not a benchmark program itself.
  [bench_bare_window]=-
  # Camera-sized photos, beyond the sanitizer build's picture limits: out
  # until it has a smaller case.
  [bench_batch]=-
  [bench_avi]='^(RawAvi|Mjpg|Xvid)/10/'
  [bench_camera_data]='^BM_OverwriteKeepingCameraData/600/'
  [bench_snapshots]='^BM_SaveSnapshotsInto2000/50/5/'
  [bench_filmclip]='^FilmClip(Wipe)?/2/600/'
  [bench_findsort]='^BM_FindThenSortBothWays/100/'
  [bench_catalogue]='^BM_AllocateCells5000$'
  [bench_exif]='^EmbeddedThumbnail$'
  [bench_files]='^BM_PasteStall/20/'
  [bench_filters]='^PlainCopy$'
  [bench_gif_play]='^(PlayAnimation|PlayKeepingEveryFrame|DrawConvertedFrames)/4/'
  [bench_imaging]='^Convert<true>/10/88$'
  [bench_histogram]='^BM_CountThousandCells$'
  [bench_mask]='^PlainCopy$'
  [bench_magnifier]='^BM_PressMagnifyCameraJpeg$'
  [bench_paint]='^PlainCopy/6$'
  [bench_startup]='^BM_StartUp/0/'
  [bench_window]='^BM_PaintCachedPanePixmap$'
)

export QT_QPA_PLATFORM=offscreen
# Full stacks for the leak report, so that the suppressions by function name
# (Qt's video window's) match in a clang build too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
limit="${PIXVALE_SMOKE_SECONDS:-300}"
failed=()
mapfile -t programs < <(find "$build/bench" -type f -executable -name 'bench_*' | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "No benchmark programs under $build/bench: configure it with -DPIXVALE_BENCH=ON." >&2
  exit 1
fi
for program in "${programs[@]}"; do
  name="$(basename "$program")"
  filter="${smallest[$name]:-}"
  if [ "$filter" = - ]; then
    continue
  fi
  if [ -z "$filter" ]; then
    first="$("$program" --benchmark_list_tests 2>/dev/null | head -n 1)"
    filter="^${first//./\\.}\$"
  fi
  start=$SECONDS
  if timeout "$limit" "$program" --benchmark_filter="$filter" --benchmark_min_time=0.01 >"$build/$name.smoke.log" 2>&1; then
    echo "$name ($filter): $((SECONDS - start)) s"
  else
    echo "$name ($filter) failed after $((SECONDS - start)) s:"
    tail -n 30 "$build/$name.smoke.log"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Benchmarks that failed to run: ${failed[*]}" >&2
  exit 1
fi
