#!/usr/bin/env python3
"""Prints the figures of the filters benchmark: each routine's median time
beside the floor or the independent tool it is held against, their ratio and
the bound it should stay within, then ImageMagick's interpolative resize and
Pillow's 3 x 3 kernel for reference.

Usage: bench/editing/filter_figures.py [BENCH_FILTERS] [REPETITIONS]
BENCH_FILTERS defaults to build-bench/bench/editing/bench_filters (configure
with -DCMAKE_BUILD_TYPE=Release -DPIXVALE_BENCH=ON -DPIXVALE_TESTS=OFF).
Needs python3 with Pillow and ImageMagick's convert for the last rows."""
import json
import statistics
import subprocess
import sys

# name, what it is held against, bound on the ratio of the two
BOUNDS = [
    ("GrayScale", "PlainCopy", 5),
    ("Invert", "PlainCopy", 5),
    ("NightVision", "PlainCopy", 5),
    ("EmbossPass", "PlainCopy", 5),
    ("AutoContrastCount", "PlainCopy", 5),
    ("AutoContrastStretch", "PlainCopy", 5),
    ("DarkContrast", "PlainCopy", 10),
    ("OldDaviv", "PlainCopy", 20),
    ("Blur", "NewCopy", 6),
    ("FindEdges", "NewCopy", 6),
    ("Sharpen", "NewCopy", 6),
    ("Sepia", "PillowSepiaMatrix", 3),
    ("Resample/3000/2000", "PillowAffineHalf", 0.5),
    ("Resample/9000/6000", "PillowAffineOneAndAHalf", 0.5),
]


def medians(binary, repetitions):
    run = subprocess.run([binary, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}"],
                         capture_output=True, text=True, check=True)
    runs = {}
    for entry in json.loads(run.stdout)["benchmarks"]:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        # The independent tools run in processes of their own: their rows
        # give the time of the operation alone (Pillow) or of the whole
        # command (ImageMagick) as real_time; the rows of this program give
        # the processor time of its one thread, which a busy machine disturbs
        # less. Every figure is in milliseconds.
        name = entry["run_name"].split("/iterations:")[0].replace("/manual_time", "").replace("/real_time", "")
        outside = name.startswith(("Pillow", "Magick"))
        runs.setdefault(name, []).append(entry["real_time" if outside else "cpu_time"])
    return {name: statistics.median(times) for name, times in runs.items()}


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build-bench/bench/editing/bench_filters"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    times = medians(binary, repetitions)
    # Auto Contrast on a picture it cannot stretch counts alone.
    if "AutoContrast" in times and "AutoContrastCount" in times:
        times["AutoContrastStretch"] = max(0.0, times["AutoContrast"] - times["AutoContrastCount"])
    print(f"{'routine':<22}{'ms':>9}  {'against':<26}{'ms':>9}{'ratio':>8}{'bound':>7}")
    for name, floor, bound in BOUNDS:
        if name not in times or floor not in times or times[floor] <= 0:
            print(f"{name:<22} missing ({floor})")
            continue
        ratio = times[name] / times[floor]
        mark = "" if ratio <= bound else "  over"
        print(f"{name:<22}{times[name]:9.1f}  {floor:<26}{times[floor]:9.1f}{ratio:8.2f}{bound:7}{mark}")
    print()
    read = times.get("MagickReadOnly")
    for name, label in [("MagickInterpolativeHalf", "ImageMagick -interpolative-resize 3000x2000"),
                        ("MagickInterpolativeOneAndAHalf", "ImageMagick -interpolative-resize 9000x6000")]:
        if name in times and read is not None:
            print(f"{label:<46}{times[name] - read:9.1f} ms (less its read of {read:.1f} ms)")
    if "PillowKernelBlur" in times:
        print(f"{'Pillow ImageFilter.Kernel (Blur)':<46}{times['PillowKernelBlur']:9.1f} ms")


if __name__ == "__main__":
    main()
