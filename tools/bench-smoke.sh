#!/usr/bin/env bash
# Starts every benchmark program built under <build>/bench once, on its
# smallest case with the least measuring time, so that a benchmark that no
# longer starts, throws or crashes fails the run instead of rotting until the
# next time someone measures. The figures mean nothing here: in a sanitizer
# build they are not measured, only run. PIXVALE_BENCH_SMOKE tells the programs
# whose inputs are camera-sized to make small ones (bench/Smoke.h). A program
# fails when it ends with an error, reports an error of a benchmark, matches no
# benchmark with its filter, or is not named in the table below. Each program
# gets PIXVALE_SMOKE_SECONDS (300 by default) before it counts as hung.
# PIXVALE_JOBS programs run at once. Prints each program's time.
# Usage: tools/bench-smoke.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: tools/bench-smoke.sh <build folder>}"

# The filter of each program's smallest case (a --benchmark_filter regex), a
# case that runs our code rather than its yardstick's; "-" runs nothing.
declare -A smallest=(
  # Started by bench_startup as its yardstick, not a benchmark program itself.
  [bench_bare_window]=-
  [bench_acquire]='^BM_PlaceStrips$'
  [bench_area_pixels]='^Reduction1MP$'
  [bench_avi]='^RawAvi/10/'
  [bench_batch]='^BM_(FlipVertically|ResizeHalf)Overwrite/3/'
  [bench_camera_data]='^BM_OverwriteKeepingCameraData/600/'
  [bench_catalogue]='^BM_MakeThumbnail6000x4000/'
  [bench_colour]='^Brightness$'
  [bench_exif]='^EmbeddedThumbnail$'
  [bench_files]='^BM_PasteStall/20/'
  [bench_filmclip]='^FilmClip/2/600/'
  [bench_filters]='^Blur$'
  [bench_findsort]='^BM_FindThenSortBothWays/100/'
  [bench_frames]='^SnapshotsWhilePlaying/'
  [bench_gif]='^PixvaleDecode$'
  [bench_gif_play]='^PlayAnimation/4/'
  [bench_gif_preview]='^PlayInPreviewBesideStillAndQMovie/'
  [bench_gif_write]='^PixvaleEncode/'
  [bench_graphics]='^BM_DecodeBmp24$'
  [bench_histogram]='^BM_CountThousandCells$'
  [bench_hostile_roads]='^Open/thumbnail_png_16000_bmp/'
  [bench_imagelist]='^BM_ImageListSheet20Photos/'
  [bench_imaging]='^Convert<true>/10/88$'
  [bench_imaging_hostile]='^Refuse/png_16000_bmp$'
  [bench_imaging_jpeg]='^ImagingJpegToBitmap/'
  [bench_imaging_network_graphics]='^BM_Png_DecodeToBitmap/'
  [bench_imaging_psd_tiff]='^BM_Psd8_DecodeToBitmap/'
  [bench_imaging_resample]='^BM_ImageResize_Cubic$'
  [bench_magnifier]='^BM_PressMagnifyCameraJpeg$'
  [bench_mask]='^BlendThroughMask$'
  [bench_paint]='^RubberBandStep/1000$'
  [bench_pixels]='^Rotate90$'
  [bench_png]='^BM_DecodePixvale/'
  [bench_printpack]='^PrintPreview/'
  [bench_printpreview]='^BM_PrintPreviewSecondRedraw50Photos/'
  [bench_scansave]='^BM_SaveScan/25/0/'
  [bench_scanview]='^BM_ScanDisplay/50/'
  [bench_search_startup]='^BM_StartUpWithSearchWindow/'
  [bench_snapshots]='^BM_SaveSnapshotsInto2000/50/5/'
  [bench_startup]='^BM_StartUp/0/'
  [bench_viewer]='^BM_ViewerNext6000x4000/'
  [bench_window]='^BM_PaintCachedPanePixmap$'
)

export PIXVALE_BENCH_SMOKE=1
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
# The programs that show a video window take full stacks for the leak report:
# Qt's video window keeps its backing store past its end, suppressed by a frame
# inside Qt (tools/lsan.supp) that the fast unwinder does not reach. Full
# stacks double a program's processor time, so only these get them.
declare -A full_stacks=([bench_snapshots]=1)
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
limit="${PIXVALE_SMOKE_SECONDS:-300}"
failed=()
mapfile -t programs < <(find "$build/bench" -type f -executable -name 'bench_*' | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "No benchmark programs under $build/bench: configure it with -DPIXVALE_BENCH=ON." >&2
  exit 1
fi
# Runs one program on its case; its line (and the end of its log when it
# failed) goes to <build>/<name>.smoke.result, and a failure leaves
# <build>/<name>.smoke.failed.
smoke() {
  local program="$1" filter="$2" name log result start unwind
  name="$(basename "$program")"
  log="$build/$name.smoke.log"
  result="$build/$name.smoke.result"
  rm -f "$build/$name.smoke.failed"
  start=$SECONDS
  unwind=fast_unwind_on_malloc=1
  if [ -n "${full_stacks[$name]:-}" ]; then
    unwind=fast_unwind_on_malloc=0
  fi
  if ASAN_OPTIONS="$unwind:$ASAN_OPTIONS" timeout "$limit" "$program" --benchmark_filter="$filter" --benchmark_min_time=0.01 >"$log" 2>&1 \
    && ! grep -qE 'ERROR OCCURRED|Failed to match any benchmarks' "$log"; then
    echo "$name ($filter): $((SECONDS - start)) s" >"$result"
  else
    { echo "$name ($filter) failed after $((SECONDS - start)) s:"; tail -n 30 "$log"; } >"$result"
    touch "$build/$name.smoke.failed"
  fi
}
# PIXVALE_JOBS programs at once (every core when unset): most of them run one thread.
jobs="${PIXVALE_JOBS:-$(nproc)}"
started=()
for program in "${programs[@]}"; do
  name="$(basename "$program")"
  if [ -z "${smallest[$name]+named}" ]; then
    echo "$name has no smallest case: name one in tools/bench-smoke.sh."
    failed+=("$name")
    continue
  fi
  if [ "${smallest[$name]}" = - ]; then
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  smoke "$program" "${smallest[$name]}" &
  started+=("$name")
done
wait
for name in "${started[@]}"; do
  cat "$build/$name.smoke.result"
  if [ -e "$build/$name.smoke.failed" ]; then
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Benchmarks that failed to run: ${failed[*]}" >&2
  exit 1
fi
