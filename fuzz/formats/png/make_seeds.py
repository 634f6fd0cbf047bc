#!/usr/bin/python3
"""Hand-built seeds for the PNG harnesses: every ancillary chunk the reader
decodes, a private chunk, image data split over many IDAT chunks (some empty),
and a second run of IDAT chunks. The other seeds are copies of test fixtures."""
import struct
import zlib


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, depth, ctype, raw, extra=b"", pieces=1, interlace=0):
    packed = zlib.compress(raw)
    step = max(1, len(packed) // pieces + 1)
    idat = b"".join(chunk(b"IDAT", packed[i:i + step]) + chunk(b"IDAT", b"") for i in range(0, len(packed), step))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, ctype, 0, 0, interlace))
            + extra + idat + chunk(b"IEND", b""))


rows = b"".join(bytes([y % 5]) + bytes((x * 7 + y * 3) % 256 for x in range(3 * 9)) for y in range(6))
extra = (chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"cHRM", bytes(32)) + chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))
         + chunk(b"tIME", struct.pack(">HBBBBB", 2026, 12, 12, 6, 30, 0)) + chunk(b"tEXt", b"Title\0Lake")
         + chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"compressed text")) + chunk(b"prVt", b"private"))
seeds = {
    "chunks.png": png(9, 6, 8, 2, rows, extra),
    "split.png": png(9, 6, 8, 2, rows, b"", pieces=7),
    "palette_trns.png": png(5, 4, 4, 3, b"".join(bytes([f]) + bytes([0x01, 0x23, 0x40]) for f in range(4)),
                            chunk(b"PLTE", bytes(range(15))) + chunk(b"tRNS", b"\xff\x00\x80")),
}
for folder in ("read", "roundtrip"):
    for name, data in seeds.items():
        open(f"{folder}/corpus/{name}", "wb").write(data)
