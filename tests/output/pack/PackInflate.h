#pragma once
// Python's zlib reads a pack file: each entry's name and size, and its stream
// inflated into a file of the folder given ("0", "1", ...). The last line is
// "end <offset>", the byte after the last stream.

#include "tests/support/Tools.h"

#include <QString>
#include <QStringList>

inline QStringList InflatePack(const QString& pack, const QString& folder)
{
    static const char* script = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
count, = struct.unpack_from('<i', data, 0)
pos = 4
for i in range(count):
    length, = struct.unpack_from('<i', data, pos); pos += 4
    name = data[pos:pos + length].decode('utf-8'); pos += length
    size, = struct.unpack_from('<i', data, pos); pos += 4
    d = zlib.decompressobj()
    out = d.decompress(data[pos:])
    pos = len(data) - len(d.unused_data)
    open(sys.argv[2] + '/' + str(i), 'wb').write(out)
    print(name, size)
print('end', pos)
)";
    const QString text = QString::fromUtf8(RunTool(QStringLiteral("python3"), {"-c", script, pack, folder}));
    return text.trimmed().split('\n');
}
