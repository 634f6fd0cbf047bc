#!/usr/bin/python3
# Seeds for the BMP fuzzer beyond the ImageMagick fixtures (copied from
# tests/fixtures/graphics): run-length 4-bit, 16-bit masks, top-down rows,
# an OS/2 2.x header and an odd-mask 32-bit file. Run from this folder.
import struct


def bmp(width, height, bits, compression, pixels, palette=b"", masks=b"", header=40):
    info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, len(pixels), 0, 0, 0, 0)
    info = info[:header] + bytes(max(0, header - len(info)))
    offset = 14 + len(info) + len(masks) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + masks + palette + pixels


grey16 = b"".join(bytes([i * 16, i * 16, i * 16, 0]) for i in range(16))
seeds = {
    "rle4.bmp": bmp(6, 4, 4, 2, bytes.fromhex("0312000334560000067F00000002010002AB0001"), grey16),
    "mask565.bmp": bmp(3, 2, 16, 3, bytes(range(16)), masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)),
    "mask4444.bmp": bmp(2, 2, 16, 6, bytes(range(8)), masks=struct.pack("<IIII", 0x0F00, 0x00F0, 0x000F, 0xF000)),
    "topdown24.bmp": bmp(2, -3, 24, 0, bytes(range(24))),
    "os2v2.bmp": bmp(4, 2, 4, 0, bytes(range(8)), grey16, header=64),
    "mask32.bmp": bmp(2, 1, 32, 3, bytes(range(8)), masks=struct.pack("<III", 0x3FF00000, 0x000FFC00, 0x000003FF)),
}
for name, data in seeds.items():
    open("corpus/" + name, "wb").write(data)
