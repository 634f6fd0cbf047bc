#!/usr/bin/python3
"""Flips and quarter turns of one 6000 x 4000 24-bit picture: our FlipBitmap
and RotateBitmap (from the bench_pixels program) beside Pillow's transpose and
ImageMagick's -flip, -flop and -rotate 90, each beside a plain copy of the
picture in the same tool. Prints the medians in milliseconds.

    bench/editing/compare_transforms.py [path/to/bench_pixels] [rounds]

Pillow is timed in this process around the call alone. ImageMagick is timed
as whole `convert` runs from a memory-mapped cache file (.mpc) to null:, less
the median of the same run without the operation (so it has no copy figure);
it runs on one thread, as our routines do. Not part of the test suite.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

WIDTH, HEIGHT = 6000, 4000


def median_ms(samples):
    return statistics.median(samples) * 1000.0


def make_picture():
    # Every byte differs from its neighbours, as in bench_pixels.
    row = bytes((i * 7) & 0xFF for i in range(WIDTH * 3 + HEIGHT))
    data = b"".join(row[y % 256:y % 256 + WIDTH * 3] for y in range(HEIGHT))
    return Image.frombytes("RGB", (WIDTH, HEIGHT), data)


def time_pillow(picture, rounds):
    calls = {
        "copy": picture.copy,
        "flip top-bottom": lambda: picture.transpose(Image.Transpose.FLIP_TOP_BOTTOM),
        "flip left-right": lambda: picture.transpose(Image.Transpose.FLIP_LEFT_RIGHT),
        "rotate 90": lambda: picture.transpose(Image.Transpose.ROTATE_270),  # clockwise
        "rotate 270": lambda: picture.transpose(Image.Transpose.ROTATE_90),
    }
    figures = {}
    for name, call in calls.items():
        call()
        samples = []
        for _ in range(rounds):
            start = time.perf_counter()
            call()
            samples.append(time.perf_counter() - start)
        figures[name] = median_ms(samples)
    return figures


def time_magick(source, rounds):
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1")

    def run(arguments):
        samples = []
        for _ in range(rounds + 1):
            start = time.perf_counter()
            subprocess.run(["convert", source] + arguments + ["null:"], check=True, env=env)
            samples.append(time.perf_counter() - start)
        return statistics.median(samples[1:])

    base = run([])
    figures = {}
    for name, arguments in (("flip top-bottom", ["-flip"]), ("flip left-right", ["-flop"]),
                            ("rotate 90", ["-rotate", "90"])):
        figures[name] = median_ms([run(arguments) - base])
    return figures


def time_ours(program, rounds):
    names = {"PlainCopy": "copy", "FlipTopBottom": "flip top-bottom", "FlipLeftRight": "flip left-right",
             "Rotate90": "rotate 90", "Rotate270": "rotate 270"}
    output = subprocess.run(
        [program, "--benchmark_filter=^(" + "|".join(names) + ")$", "--benchmark_format=json",
         "--benchmark_repetitions=%d" % rounds, "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    figures = {}
    for row in json.loads(output)["benchmarks"]:
        if row.get("aggregate_name") == "median":
            scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[row["time_unit"]]
            figures[names[row["run_name"]]] = row["real_time"] * scale
    return figures


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build-bench", "bench",
                                                                  "editing", "bench_pixels")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    picture = make_picture()
    with tempfile.TemporaryDirectory() as folder:
        ppm = os.path.join(folder, "picture.ppm")
        mpc = os.path.join(folder, "picture.mpc")
        picture.save(ppm)
        subprocess.run(["convert", ppm, mpc], check=True)
        tools = {"ours": time_ours(program, rounds), "Pillow": time_pillow(picture, rounds),
                 "ImageMagick": time_magick(mpc, rounds)}
    print("%dx%d 24-bit, median of %d, milliseconds (x: over the tool's own copy)" % (WIDTH, HEIGHT, rounds))
    print("%-16s" % "" + "".join("%22s" % tool for tool in tools))
    for operation in ("copy", "flip top-bottom", "flip left-right", "rotate 90", "rotate 270"):
        cells = []
        for figures in tools.values():
            value = figures.get(operation)
            copy = figures.get("copy")
            if value is None:
                cells.append("%22s" % "-")
            elif operation == "copy" or not copy or copy <= 0:
                cells.append("%13.1f        " % value)
            else:
                cells.append("%13.1f (%4.1fx)" % (value, value / copy))
        print("%-16s" % operation + "".join(cells))


if __name__ == "__main__":
    main()
