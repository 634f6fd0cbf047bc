#!/usr/bin/python3
"""Writes the seed corpora (run from this folder): APP1 and APP13 payloads cut
from the EXIF test pictures, whole test pictures, and APP1 blocks with maker
notes laid out as the cameras lay them out, in both byte orders."""
import os
import struct

FIXTURES = '../../../tests/fixtures/exif'


def segments(jpeg):
    """(marker, payload) of every segment before the scan."""
    at = 2
    while at + 4 <= len(jpeg) and jpeg[at] == 0xFF:
        marker = jpeg[at + 1]
        if marker == 0xDA:
            break
        length = jpeg[at + 2] << 8 | jpeg[at + 3]
        yield marker, jpeg[at + 4:at + 2 + length]
        at += 2 + length


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def directory(order, entries, offset, next_offset=0):
    """An IFD at a TIFF offset with its long values after it. entries: (tag, type, count, bytes)."""
    values_at = offset + 2 + 12 * len(entries) + 4
    head, values = struct.pack(order + 'H', len(entries)), b''
    for tag, kind, count, value in entries:
        head += struct.pack(order + 'HHI', tag, kind, count)
        if len(value) <= 4:
            head += value.ljust(4, b'\0')
        else:
            head += struct.pack(order + 'I', values_at + len(values))
            values += value + (b'\0' if len(value) % 2 else b'')
    return head + struct.pack(order + 'I', next_offset) + values


def app1_with_note(order, make, version, note_for):
    """Exif header, IFD0 (Make, ExifOffset), EXIF IFD (ExifVersion, MakerNote, width)."""
    header = (b'II*\0' if order == '<' else b'MM\0*') + struct.pack(order + 'I', 8)
    make_bytes = make + b'\0'
    ifd0 = directory(order, [(0x010F, 2, len(make_bytes), make_bytes), (0x8769, 4, 1, b'\0' * 4)], 8)
    exif_at = 8 + len(ifd0)
    ifd0 = directory(order, [(0x010F, 2, len(make_bytes), make_bytes),
                             (0x8769, 4, 1, struct.pack(order + 'I', exif_at))], 8)
    note_at = exif_at + 2 + 3 * 12 + 4 + 4  # ExifVersion fits the entry; the note is the first long value
    note = note_for(order, note_at)
    exif = directory(order, [(0x9000, 7, 4, version), (0x927C, 7, len(note), note),
                             (0xA002, 3, 1, struct.pack(order + 'H', 640))], exif_at)
    return b'Exif\0\0' + header + ifd0 + exif


def canon(order, at):
    settings = struct.pack(order + '34H', 68, 1, 0, 1, 2, 1, *([0] * 28))
    owner = b'Owner\0'
    return directory(order, [(0x01, 3, 34, settings), (0x09, 2, len(owner), owner),
                             (0x0F, 3, 3, struct.pack(order + '3H', 0x101, 0x300, 0x401))], at)


def nikon3(order, at):
    inner = (b'II*\0' if order == '<' else b'MM\0*') + struct.pack(order + 'I', 8)
    lens = struct.pack(order + '8I', 18, 1, 70, 1, 35, 10, 45, 10)
    return b'Nikon\0\x02\x10\0\0' + inner + directory(order, [(0x04, 2, 6, b'FINE \0'), (0x84, 5, 4, lens),
                                                             (0x8D, 2, 6, b'MODE1\0')], 8)


def fuji(order, at):
    return b'FUJIFILM' + struct.pack('<I', 12) + directory('<', [(0x1000, 2, 8, b'NORMAL \0'),
                                                                 (0x1001, 3, 1, struct.pack('<H', 3))], 12)


def olympus(order, at):
    return b'OLYMP\0\x01\0' + directory(order, [(0x200, 4, 3, struct.pack(order + '3I', 0, 1, 0)),
                                                (0x207, 2, 17, b'Firmware Ver 1.0\0')], at + 8)


def casio2(order, at):
    return b'QVC\0\0\0' + directory(order, [(0x08, 3, 1, struct.pack(order + 'H', 2)),
                                            (0x3006, 2, 14, b'Europe/Prague\0')], at + 6)


for name in ['exif_ii.jpg', 'exif_mm.jpg', 'thumb_jfif.jpg', 'progressive.jpg']:
    with open(os.path.join(FIXTURES, name), 'rb') as f:
        jpeg = f.read()
    for marker, payload in segments(jpeg):
        if marker == 0xE1 and payload.startswith(b'Exif'):
            write('app1/corpus', name.replace('.jpg', '.app1'), payload)
        if marker == 0xED:
            write('iptc/corpus', name.replace('.jpg', '.app13'), payload)

for name in ['exif_ii.jpg', 'thumb_jfif.jpg', 'comment_only.jpg', 'plain.jpg', 'exif.tif']:
    with open(os.path.join(FIXTURES, name), 'rb') as f:
        write('file/corpus', name, f.read())

for order, suffix in [('<', 'ii'), ('>', 'mm')]:
    for make, version, note in [(b'Canon', b'0220', canon), (b'NIKON CORPORATION', b'0220', nikon3),
                                (b'FUJIFILM', b'0220', fuji), (b'OLYMPUS', b'0210', olympus),
                                (b'CASIO', b'0221', casio2)]:
        write('app1/corpus', '%s_%s.app1' % (note.__name__, suffix), app1_with_note(order, make, version, note))
