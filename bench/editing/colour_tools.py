#!/usr/bin/python3
"""Independent tools' colour adjustments on a 6000 x 4000 24-bit picture, beside
a plain copy of the same bytes in the same run: Pillow's ImageEnhance.Brightness
(the same multiply with its own rounding) and ImageMagick's -modulate (an HSL
kin of brightness and saturation, one thread). Prints each figure's median of
several runs and its ratio to the copy; not part of the test suite.

Usage: bench/editing/colour_tools.py [runs]"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageEnhance

WIDTH, HEIGHT = 6000, 4000


def photo():
    """The C++ benchmark's picture: every value occurs in every channel."""
    rows = bytearray(WIDTH * HEIGHT * 3)
    for y in range(HEIGHT):
        base = y * WIDTH * 3
        rows[base : base + WIDTH * 3 : 3] = bytes((x ^ y) & 255 for x in range(WIDTH))
        rows[base + 1 : base + WIDTH * 3 : 3] = bytes((y // 16 + x) & 255 for x in range(WIDTH))
        rows[base + 2 : base + WIDTH * 3 : 3] = bytes((x // 24 + y) & 255 for x in range(WIDTH))
    return Image.frombytes("RGB", (WIDTH, HEIGHT), bytes(rows))


def median_seconds(action, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    picture = photo()
    raw = picture.tobytes()
    # Into memory already in use, as the C++ benchmark's memory pass copies.
    target = memoryview(bytearray(len(raw)))

    def copy_bytes():
        target[:] = raw

    copy = median_seconds(copy_bytes, runs)
    figures = [
        ("copy of the bytes", copy),
        ("Pillow Brightness 1.4", median_seconds(lambda: ImageEnhance.Brightness(picture).enhance(1.4), runs)),
        ("Pillow Color 0.3", median_seconds(lambda: ImageEnhance.Color(picture).enhance(0.3), runs)),
    ]
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "photo.ppm")
        picture.save(source)

        def magick(*operation):
            command = ["convert", "-limit", "thread", "1", source, *operation, "null:"]
            return lambda: subprocess.run(command, check=True)

        read = median_seconds(magick(), runs)
        figures.append(("ImageMagick read alone", read))
        for name, operation in [("-modulate 140", ["-modulate", "140"]), ("-modulate 100,30", ["-modulate", "100,30"])]:
            figures.append((f"ImageMagick {name} less the read", median_seconds(magick(*operation), runs) - read))
    for name, seconds in figures:
        print(f"{name:40} {seconds * 1000:9.1f} ms {seconds / copy:7.1f} x the copy")


if __name__ == "__main__":
    main()
