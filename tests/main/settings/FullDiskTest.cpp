// Every writer on a full disk: the settings file, a cache list and picture
// saves each fail with the file's name and the cause, leave the old file byte
// for byte and leave no temporary file behind. The disk is a small tmpfs filled
// up (when the test runs as root) or a failure injected into the file layer.

#include "formats/png/PngObject.h"
#include "main/settings/Settings.h"
#include "platform/classes/StringList.h"
#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "tests/platform/win/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

// A picture of noise, which no encoder can make small: about 1 MB of pixels.
TBitmap NoisePicture()
{
    TBitmap bitmap(600, 600, pf24bit);
    std::mt19937 random(7);
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width() * 3; ++x)
            row[x] = uint8_t(random());
    }
    return bitmap;
}

struct Writer {
    const char* name;
    const char* file;
    std::function<void(const QString& drivePath)> write;
};

const Writer Writers[] = {
    {"settings file", "VazivEvurude.ini",
     [](const QString& path) {
         TMemIniFile ini(path);
         Settings::Write(ini, Settings::DirectoryOne, QString(400000, 'x'));
         ini.UpdateFile();
     }},
    {"cache list", "slFileSize.phr",
     [](const QString& path) {
         TStringList list;
         for (int i = 0; i < 60000; ++i)
             list.Add(QString::number(i * 1000));
         list.SaveToFile(path);
     }},
    {"bitmap picture", "a.bmp", [](const QString& path) { NoisePicture().SaveToFile(path); }},
    {"PNG picture", "a.png",
     [](const QString& path) {
         TPNGObject png;
         png.Assign(NoisePicture());
         png.SaveToFile(path);
     }},
    {"JPEG picture", "a.jpg",
     [](const QString& path) {
         TJPEGImage jpeg;
         jpeg.CompressionQuality = 100;
         jpeg.Assign(NoisePicture());
         jpeg.SaveToFile(path);
     }},
};

const QByteArray OldBytes = "the old file, which must survive\r\n";

// Runs the writer over the old file; returns the error's text.
QString FailedWrite(const Writer& writer, const QString& native)
{
    try {
        writer.write(ToDrivePath(native));
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

void WriteOld(const QString& native)
{
    QFile file(native);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(OldBytes);
}

QByteArray ReadBytes(const QString& native)
{
    QFile file(native);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(FullDisk, EveryWriterKeepsTheOldFileAndSaysWhy)
{
    SmallDisk disk(256);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallDisk::NeedsRoot;
    for (const Writer& writer : Writers)
        WriteOld(disk.Native(writer.file));
    disk.Fill();
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.name);
        const QString native = disk.Native(writer.file);
        EXPECT_EQ(FailedWrite(writer, native),
                  QStringLiteral("Cannot write file \"%1\". No space left on device").arg(ToDrivePath(native)));
        EXPECT_EQ(ReadBytes(native), OldBytes);
    }
    QStringList names{"filler"};
    for (const Writer& writer : Writers)
        names.append(QString::fromLatin1(writer.file));
    names.sort();
    EXPECT_EQ(disk.Names(), names);  // no temporary file behind
}

TEST(FullDisk, AnInjectedFailureGivesTheSameForEveryWriter)
{
    QTemporaryDir dir;
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.name);
        const QString native = dir.filePath(QString::fromLatin1(writer.file));
        WriteOld(native);
        {
            WriteFault full(ENOSPC, QString::fromLatin1(writer.file), 0, WriteFault::Write, 4096);
            EXPECT_EQ(FailedWrite(writer, native),
                      QStringLiteral("Cannot write file \"%1\". No space left on device").arg(ToDrivePath(native)));
            EXPECT_EQ(full.Failures(), 1);
            EXPECT_EQ(ReadBytes(native), OldBytes);
        }
        // Without the failure the same writer replaces the file.
        EXPECT_EQ(FailedWrite(writer, native), "<no error>");
        EXPECT_NE(ReadBytes(native), OldBytes);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              qsizetype(std::size(Writers)));
}

}  // namespace
