// The pack file's bytes as another reader sees them: Python's zlib inflates
// each stream back to its file, and the executable holds its parts at their
// offsets.

#include "PackInflate.h"

#include "output/pack/PackFile.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Environment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

class PackFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The table needs the folder's path, so it is made only after temp has proved valid. It is
        // declared after temp and so destroyed before the folder is removed.
        drives.emplace("C=" + QFile::encodeName(temp.path()) + ":fixed", QFile::encodeName(temp.path()) + "/appdata");
    }
    QByteArray Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(temp.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return bytes;
    }
    QByteArray Read(const QString& name) const
    {
        QFile file(temp.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList WorkFiles() const
    {
        // Names with a leading dot count as hidden, so without QDir::Hidden this list would be
        // empty even with work files present.
        return QDir(temp.path()).entryList({QStringLiteral(".~pixvale*")}, QDir::Files | QDir::Hidden);
    }
    static QByteArray Noise(int size)
    {
        QByteArray bytes(size, '\0');
        // Twelve byte values occur, from 0 to 182 (3 * 60 + 2), so the data compresses but does
        // not collapse into one long run.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(QRandomGenerator::global()->bounded(4) * 60 + i % 3);
        return bytes;
    }

    QTemporaryDir temp;
    std::optional<DriveTable> drives;
};

TEST_F(PackFileTest, EntriesInflateToTheirFiles)
{
    const QByteArray a = Write("a.jpg", Noise(1000));
    const QByteArray b = Write("b.png", Noise(70000));
    const QByteArray empty = Write("ä leer.txt", QByteArray());
    std::vector<int> progress;
    WritePackFile({"C:\\a.jpg", "C:\\b.png", "C:\\ä leer.txt"}, "C:\\Pack.kfx",
                  [&](int index) { progress.push_back(index); });
    EXPECT_EQ(progress, std::vector<int>({0, 1, 2}));
    const QByteArray pack = Read("Pack.kfx");
    // Little-endian 32-bit fields: 3 entries, a name of 5 bytes, the name, then 0x03E8 = 1000
    // bytes of content. 78 DA opens the zlib stream, which makes 4 + 4 + 5 + 4 + 2 = 19 bytes.
    EXPECT_EQ(pack.left(19),
              QByteArray("\x03\x00\x00\x00\x05\x00\x00\x00"
                         "a.jpg"
                         "\xE8\x03\x00\x00\x78\xDA",
                         19));
    // The empty file still gets a whole stream: the zlib header, an empty final block (03 00) and
    // the checksum of no data, which is 1.
    EXPECT_TRUE(pack.endsWith(QByteArray("\x78\xDA\x03\x00\x00\x00\x00\x01", 8)));
    QDir().mkpath(temp.filePath("out"));
    const QStringList lines = InflatePack(temp.filePath("Pack.kfx"), temp.filePath("out"));
    // The name lengths count UTF-8 bytes, or the script would lose its place after the umlaut. The
    // end offset equals the pack's size, so nothing follows the last stream.
    EXPECT_EQ(lines,
              QStringList({"a.jpg 1000", "b.png 70000", "ä leer.txt 0", QStringLiteral("end %1").arg(pack.size())}));
    EXPECT_EQ(Read("out/0"), a);
    EXPECT_EQ(Read("out/1"), b);
    EXPECT_EQ(Read("out/2"), empty);
    EXPECT_TRUE(WorkFiles().isEmpty());
}

TEST_F(PackFileTest, TwoFilesStartAsTheLayoutSays)
{
    Write("a.jpg", QByteArray(1000, 'x'));
    Write("b.png", QByteArray(10, 'y'));
    WritePackFile({"C:\\a.jpg", "C:\\b.png"}, "C:\\Pack.kfx", nullptr);
    EXPECT_TRUE(Read("Pack.kfx")
                    .startsWith(QByteArray("\x02\x00\x00\x00\x05\x00\x00\x00"
                                           "a.jpg"
                                           "\xE8\x03\x00\x00\x78\xDA",
                                           19)));
}

TEST_F(PackFileTest, EmptyListWritesNothing)
{
    WritePackFile({}, "C:\\Pack.kfx", nullptr);
    EXPECT_FALSE(QFile::exists(temp.filePath("Pack.kfx")));
}

TEST_F(PackFileTest, MissingFileRaisesByNameAndLeavesNoWorkFile)
{
    // The first file is readable, so the failure comes from the second entry of the list.
    Write("a.jpg", "abc");
    try {
        WritePackFile({"C:\\a.jpg", "C:\\gone.jpg"}, "C:\\Pack.kfx", nullptr);
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.Message().contains("C:\\gone.jpg")) << error.Message().toStdString();
    }
    EXPECT_TRUE(WorkFiles().isEmpty());
}

TEST_F(PackFileTest, FilesOfTwoGigabytesAreRefusedBeforeWriting)
{
    Write("small.jpg", "abc");
    QFile huge(temp.filePath("huge.avi"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(PackSizeLimit + 1));  // sparse
    huge.close();
    try {
        WritePackFile({"C:\\small.jpg", "C:\\huge.avi"}, "C:\\Pack.kfx", nullptr);
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.Message().contains("C:\\huge.avi")) << error.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(temp.filePath("Pack.kfx")));
}

TEST_F(PackFileTest, ExecutableHoldsItsPartsAtTheirOffsets)
{
    const QByteArray loader = Write("Rendal.exe", Noise(3000));
    const QByteArray pack = Write("Pack.kfx", Noise(500));
    const QByteArray viewer = Write("File Rendal.exe", Noise(2000));
    WritePackedExecutable("C:\\My Packet.exe", "C:\\Rendal.exe", "C:\\Pack.kfx", "C:\\File Rendal.exe");
    const QByteArray out = Read("My Packet.exe");
    // The pack and the viewer each follow their own 4-byte length: 500 is 0x01F4 at offset 3000
    // and 2000 is 0x07D0 at 3504, so the viewer starts at 3508.
    ASSERT_EQ(out.size(), 3000 + 4 + 500 + 4 + 2000);
    EXPECT_EQ(out.left(3000), loader);
    EXPECT_EQ(out.mid(3000, 4), QByteArray("\xF4\x01\x00\x00", 4));
    EXPECT_EQ(out.mid(3004, 500), pack);
    EXPECT_EQ(out.mid(3504, 4), QByteArray("\xD0\x07\x00\x00", 4));
    EXPECT_EQ(out.mid(3508), viewer);
}

}  // namespace
