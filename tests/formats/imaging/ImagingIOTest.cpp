// The I/O back ends and the buffered file stream.

#include "ImagingTestSupport.h"

#include "formats/imaging/ImagingIO.h"
#include "platform/core/Paths.h"

#include <QTemporaryDir>

namespace {
// A repeatable byte pattern is pushed through the buffered stream and the file, memory and stream
// back ends, and the returned counts, positions and contents are checked. Transfers are chosen
// around the 16384-byte buffer, so that they cross blocks or leave a partial one. Buffered writes
// are complete only once the buffer object is destroyed, which is why the tests use inner scopes
// before looking at the target.
QByteArray Counting(int size)
{
    QByteArray bytes(size, 0);
    // Without i / 251 the pattern would repeat after 256 bytes and a block from the wrong offset
    // would look right. With it, byte 0 is 0 and byte 16384 is 65.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}
}  // namespace

TEST(ImagingIO, BufferedStreamReadsAcrossBlocksAndStopsAtTheEnd)
{
    const QByteArray data = Counting(40000);
    TMemoryStream stream(data);
    TBufferedStream buffered(stream);
    QByteArray out(40000, 0);
    EXPECT_EQ(buffered.Read(out.data(), 100), 100);
    EXPECT_EQ(buffered.Read(out.data() + 100, 30000), 30000);
    // 40000 - 30100 leaves 9900 bytes, so the request is cut short rather than failing.
    EXPECT_EQ(buffered.Read(out.data() + 30100, 20000), 9900);
    EXPECT_EQ(out, data);
    EXPECT_EQ(buffered.Read(out.data(), 10), 0);

    // Origin 2 counts from the end and 0 from the start, giving 40000 - 4 = 39996.
    EXPECT_EQ(buffered.Seek(-4, 2), 39996);
    char tail[10];
    EXPECT_EQ(buffered.Read(tail, 10), 4);
    EXPECT_EQ(QByteArray(tail, 4), data.right(4));
    EXPECT_EQ(buffered.Seek(-2, 2), 39998);
    EXPECT_EQ(buffered.Seek(16384 * 2 + 5, 0), 32773);
    EXPECT_EQ(buffered.Read(tail, 3), 3);
    EXPECT_EQ(QByteArray(tail, 3), data.mid(32773, 3));
    try {
        buffered.Seek(0, 3);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TBufferedStream.Seek: invalid origin"));
    }
}

TEST(ImagingIO, FileWritesGoOutBlockByBlock)
{
    const QByteArray data = Counting(20000);
    {
        TMemoryStream target;
        {
            // The target is declared outside this scope because the buffer still writes to it
            // while being destroyed.
            TBufferedStream buffered(target);
            EXPECT_EQ(buffered.Write(data.constData(), 20000), 20000);
            EXPECT_EQ(target.Size(), 16384);  // one full block written, 3616 bytes still buffered
        }
        EXPECT_EQ(target.Bytes(), data);
    }
    QTemporaryDir dir;
    const QString native = dir.filePath(QStringLiteral("out.bin"));
    QString name = ToDrivePath(native);
    IOHandle handle = FileIOTable.OpenWrite(&name);
    EXPECT_EQ(FileIOTable.Write(handle, data.constData(), 20000), 20000);
    FileIOTable.Close(handle);
    QFile file(native);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), data);
    file.close();

    // Rewriting the middle keeps the rest of the block.
    handle = FileIOTable.OpenRead(&name);
    EXPECT_EQ(IOInputSize(FileIOTable, handle), 20000);
    FileIOTable.Close(handle);
    {
        TFileStream stream(name, fmOpenReadWrite);
        // Declared after the file stream, the buffer is destroyed first and can write its block
        // before the file closes.
        TBufferedStream buffered(stream);
        // Position 17000 lies inside the second block, so the bytes around the two new ones must
        // come from the file.
        buffered.Seek(17000, 0);
        EXPECT_EQ(buffered.Write("XY", 2), 2);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray expected = data;
    expected.replace(17000, 2, "XY");
    EXPECT_EQ(file.readAll(), expected);
}

TEST(ImagingIO, MemoryBackEndNeverLeavesItsBlock)
{
    QByteArray block("abcdef");
    TMemoryIORec rec{reinterpret_cast<uint8_t*>(block.data()), 0, 6};
    IOHandle h = MemoryIOTable.OpenRead(&rec);
    char buffer[8] = {};
    EXPECT_EQ(MemoryIOTable.Read(h, buffer, 4), 4);
    EXPECT_EQ(MemoryIOTable.Read(h, buffer, 4), 2);
    EXPECT_TRUE(MemoryIOTable.Eof(h));
    EXPECT_EQ(MemoryIOTable.Write(h, "zz", 2), 0);
    // Seeks are clamped to the block: 100 stops at the end, 6, and -100 from there stops at 0.
    EXPECT_EQ(MemoryIOTable.Seek(h, 100, 0), 6);
    EXPECT_EQ(MemoryIOTable.Seek(h, -100, 1), 0);
    EXPECT_EQ(MemoryIOTable.Write(h, "zz", 2), 2);
    EXPECT_EQ(block, QByteArray("zzcdef"));
}

TEST(ImagingIO, StreamBackEndUsesTheCallersStream)
{
    TMemoryStream stream(QByteArray("0123456789"));
    stream.SetPosition(3);
    IOHandle h = StreamIOTable.OpenRead(&stream);
    EXPECT_EQ(StreamIOTable.Tell(h), 3);
    // Measuring the size must put the position back, or the read below would not start at 3.
    EXPECT_EQ(IOInputSize(StreamIOTable, h), 10);
    EXPECT_EQ(StreamIOTable.Tell(h), 3);
    char buffer[4];
    EXPECT_EQ(StreamIOTable.Read(h, buffer, 4), 4);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("3456"));
    StreamIOTable.Close(h);
    // Closing the handle leaves the caller's stream usable, just behind the 4 bytes read from
    // position 3.
    EXPECT_EQ(stream.Position(), 7);
}
