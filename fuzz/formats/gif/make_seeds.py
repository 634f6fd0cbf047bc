#!/usr/bin/python3
"""Seeds of the GIF fuzzers, made from the GIF test fixtures."""
import os
import random
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "..", "tests", "fixtures", "gif")


def first_frame(gif):
    """(width, height, interlaced, image data) of the first image in a GIF."""
    pos = 13 + (3 * (2 << (gif[10] & 7)) if gif[10] & 0x80 else 0)
    while gif[pos] == 0x21:
        pos += 2
        while gif[pos]:
            pos += gif[pos] + 1
        pos += 1
    width = gif[pos + 5] | gif[pos + 6] << 8
    height = gif[pos + 7] | gif[pos + 8] << 8
    packed = gif[pos + 9]
    pos += 10 + (3 * (2 << (packed & 7)) if packed & 0x80 else 0)
    start = pos
    pos += 1
    while gif[pos]:
        pos += gif[pos] + 1
    return width, height, bool(packed & 0x40), gif[start:pos + 1]


rng = random.Random(1)
for name in sorted(os.listdir(FIXTURES)):
    if not name.endswith(".gif"):
        continue
    gif = open(os.path.join(FIXTURES, name), "rb").read()
    if len(gif) < 4096:
        shutil.copy(os.path.join(FIXTURES, name), os.path.join(HERE, "read", "corpus", name))
    width, height, interlaced, data = first_frame(gif)
    if width <= 64 and height <= 64:
        with open(os.path.join(HERE, "lzw", "corpus", name + ".lzw"), "wb") as out:
            out.write(bytes([width - 1, height - 1, int(interlaced)]) + data)

for i in range(12):
    header = bytes([i % 10, i % 7, 1 + i % 8, 5 + i, 3 + i, 16 * i])
    body = bytes(rng.randrange(256) for _ in range(3 * (5 + i) * (3 + i)))
    with open(os.path.join(HERE, "reduce", "corpus", "seed%02d" % i), "wb") as out:
        out.write(header + body)

# Encoder seeds: width - 1, height - 1, colours - 1, flags (1 runs, 2 global
# table, 4 interlaced, 8 run-length encoder), then pixel bytes.
for i, (w, h, c, flags) in enumerate([(0, 0, 0, 0), (7, 2, 1, 8), (63, 63, 255, 0), (63, 63, 255, 8),
                                      (199, 149, 3, 1), (199, 149, 3, 9), (99, 9, 15, 6), (99, 9, 15, 14),
                                      (255, 255, 0, 9), (255, 255, 255, 1), (31, 31, 127, 3), (120, 80, 6, 11)]):
    body = bytes(rng.randrange(256) for _ in range(64 + 16 * i))
    with open(os.path.join(HERE, "encode", "corpus", "seed%02d" % i), "wb") as out:
        out.write(bytes([w, h, c, flags]) + body)
