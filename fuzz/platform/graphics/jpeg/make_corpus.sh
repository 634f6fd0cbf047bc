#!/bin/sh
# Seeds for the JPEG fuzzer, made by libjpeg-turbo's tools from a small pattern:
# baseline, progressive, greyscale, 4:2:0 and restart markers. Run from this folder.
set -e
/usr/bin/python3 -c "
import sys
w, h = 24, 17
px = bytearray()
for y in range(h):
    for x in range(w):
        px += bytes([x * 10, y * 15, (x * y) & 255])
sys.stdout.buffer.write(b'P6 %d %d 255\n' % (w, h) + px)" > /tmp/jpeg-seed.ppm
cjpeg -quality 75 /tmp/jpeg-seed.ppm > corpus/baseline.jpg
cjpeg -progressive /tmp/jpeg-seed.ppm > corpus/progressive.jpg
cjpeg -grayscale /tmp/jpeg-seed.ppm > corpus/grey.jpg
cjpeg -sample 2x2 -restart 1 /tmp/jpeg-seed.ppm > corpus/restart420.jpg
cjpeg -arithmetic /tmp/jpeg-seed.ppm > corpus/arithmetic.jpg
rm /tmp/jpeg-seed.ppm
