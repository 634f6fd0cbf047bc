// A failed replace never passes for success: on a full disk, a refused write,
// a failed flush or rename the old file stays byte for byte, no temporary file
// is left behind, and the error names the file and the cause. Reads never wait
// on a file that is not a regular one.

#include "SmallDisk.h"
#include "TestSupport.h"

#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Stands in the file before each attempt that must fail. The new contents differ from it, so an
// equal comparison afterwards means that nothing was replaced.
const QByteArray Old = "old content that must survive";

// Turns the outcome into a string, so a test can compare success and failure in the same way. Only
// stream errors and types derived from them are caught; any other exception passes on and fails
// the test.
QString MessageOfReplace(const QString& drivePath, const QByteArray& bytes)
{
    try {
        ReplaceFile(drivePath, [&](TStream& out) { out.WriteBuffer(bytes.constData(), bytes.size()); });
    } catch (const EStreamError& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// Lists folders, hidden names and special files too, sorted by name. A temporary file left under
// any name therefore breaks the comparison with the expected list.
QStringList NamesIn(const QString& native)
{
    return QDir(native).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(ReplaceFile, AnInjectedFailureAtAnyStepKeepsTheOldFile)
{
    struct Case {
        const char* name;
        int error;
        WriteFault::Step step;
        // How many bytes of the write get through before it fails. The cases for the flush and the
        // rename leave it at 0.
        int64_t afterBytes;
        // The system's own text for the error number, which must end the message.
        const char* cause;
    };
    const Case cases[] = {
        {"full before the first byte", ENOSPC, WriteFault::Write, 0, "No space left on device"},
        {"full in the middle", ENOSPC, WriteFault::Write, 5000, "No space left on device"},
        {"refused write", EACCES, WriteFault::Write, 100, "Permission denied"},
        {"the flush to the disk", EIO, WriteFault::Sync, 0, "Input/output error"},
        {"quota at the flush", EDQUOT, WriteFault::Sync, 0, "Disk quota exceeded"},
        {"the rename", EIO, WriteFault::Rename, 0, "Input/output error"},
    };
    // Larger than the 5000 bytes that one case lets through, so that failure falls in the middle
    // of the content and not after its end.
    const QByteArray bigger(20000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh drive for each case, so a file left behind by one step cannot be blamed on the
        // next.
        TempDrive drive;
        writeFile(drive.native("settings.ini"), Old);
        // The empty name stands for any file, and 0 means that no file is let through first.
        WriteFault fault(c.error, QString(), 0, c.step, c.afterBytes);
        const QString message = MessageOfReplace("C:\\settings.ini", bigger);
        // The path appears in drive form. For the first case the whole text is: Cannot write file
        // "C:\settings.ini". No space left on device
        EXPECT_EQ(message, QStringLiteral("Cannot write file \"C:\\settings.ini\". %1").arg(QLatin1String(c.cause)));
        // Exactly one failure also shows that the fault was really met and that the write was not
        // tried again.
        EXPECT_EQ(fault.Failures(), 1);
        EXPECT_EQ(readFile(drive.native("settings.ini")), Old);
        EXPECT_EQ(NamesIn(drive.native()), QStringList({"settings.ini"}));
    }
}

TEST(ReplaceFile, AFaultAppliesToItsFileAfterTheFilesItLetsThrough)
{
    TempDrive drive;
    writeFile(drive.native("a.phr"), Old);
    writeFile(drive.native("b.phr"), Old);
    // The name matches without regard to case, and 1 lets one replacement of that file through.
    // Replacing a.phr must not use up that one, or the first write of b.phr would already fail.
    WriteFault fault(ENOSPC, QStringLiteral("B.PHR"), 1);
    EXPECT_EQ(MessageOfReplace("C:\\a.phr", "new a"), "<no error>");  // another file
    EXPECT_EQ(MessageOfReplace("C:\\b.phr", "new b"), "<no error>");  // let through
    EXPECT_EQ(MessageOfReplace("C:\\b.phr", "newer b"), "Cannot write file \"C:\\b.phr\". No space left on device");
    EXPECT_EQ(readFile(drive.native("a.phr")), "new a");
    EXPECT_EQ(readFile(drive.native("b.phr")), "new b");
    EXPECT_EQ(fault.Failures(), 1);
}

TEST(ReplaceFile, AWriterThatSwallowsTheFailureStillFails)
{
    TempDrive drive;
    writeFile(drive.native("s.ini"), Old);
    // Three of the ten bytes pass before the failure. The writer catches the error and returns as
    // if all were well, so ReplaceFile has to remember the failure and raise it itself.
    WriteFault fault(ENOSPC, QString(), 0, WriteFault::Write, 3);
    EXPECT_THROW(ReplaceFile("C:\\s.ini",
                             [](TStream& out) {
                                 try {
                                     out.WriteBuffer("0123456789", 10);
                                 } catch (const EWriteError&) {}
                             }),
                 EWriteError);
    EXPECT_EQ(readFile(drive.native("s.ini")), Old);
    EXPECT_EQ(NamesIn(drive.native()), QStringList({"s.ini"}));
}

TEST(ReplaceFile, AWriterMaySeekBackAndTheFileHoldsWhatItWrote)
{
    TempDrive drive;
    // The old file is longer than the new content, so old bytes left at the end would be seen.
    writeFile(drive.native("x.bin"), QByteArray(100, 'o'));
    // Eight bytes go out first, then "HEAD" covers the four dots, and the last byte is added at
    // the end: 4 + 4 + 1 gives the nine bytes of "HEADdata!".
    ReplaceFile("C:\\x.bin", [](TStream& out) {
        out.WriteBuffer("....data", 8);
        out.SetPosition(0);
        out.WriteBuffer("HEAD", 4);
        out.Seek(0, soEnd);
        out.WriteBuffer("!", 1);
    });
    EXPECT_EQ(readFile(drive.native("x.bin")), "HEADdata!");
}

TEST(ReplaceFile, ALargeFileSentToTheDiskWhileWrittenHoldsItsBytesOrKeepsTheOldFile)
{
    // 20 MB in pieces of 1 MB, each piece its own byte, the head rewritten last.
    QByteArray expected;
    // The pieces run from 'a' to 't', so one that is lost, doubled or out of order changes the
    // result.
    for (int piece = 0; piece < 20; ++piece)
        expected += QByteArray(1 << 20, char('a' + piece));
    expected.replace(0, 4, "HEAD");
    const auto write = [](TStream& out) {
        for (int piece = 0; piece < 20; ++piece)
            out.WriteBuffer(QByteArray(1 << 20, char('a' + piece)).constData(), 1 << 20);
        // Going back to the start after 20 MB reaches bytes that may already have been sent to the
        // disk, and they must still be replaced.
        out.SetPosition(0);
        out.WriteBuffer("HEAD", 4);
    };
    TempDrive drive;
    writeFile(drive.native("strip.bmp"), Old);
    ReplaceFile("C:\\strip.bmp", write);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both 20 MB contents.
    EXPECT_TRUE(readFile(drive.native("strip.bmp")) == expected);

    // A failure well past the first part sent to the disk still keeps the old file.
    writeFile(drive.native("strip.bmp"), Old);
    // 17 shifted by 20 bits is 17825792 bytes, which is exactly 17 pieces, so the 18th write
    // fails. The cast makes the shift happen in 64 bits.
    WriteFault fault(ENOSPC, QString(), 0, WriteFault::Write, int64_t(17) << 20);
    EXPECT_THROW(ReplaceFile("C:\\strip.bmp", write), EWriteError);
    EXPECT_EQ(readFile(drive.native("strip.bmp")), Old);
    EXPECT_EQ(NamesIn(drive.native()), QStringList({"strip.bmp"}));
}

TEST(ReplaceFile, AFileLeftToTheWriteBackReplacesTheOldOneAndLeavesNothingElse)
{
    TempDrive drive;
    // Builds a writer for the given bytes. The inner function holds its own copy, so it does not
    // depend on the array it was made from.
    const auto write = [](const QByteArray& bytes) {
        return [bytes](TStream& out) { out.WriteBuffer(bytes.constData(), bytes.size()); };
    };
    // A new file, then one over it: the old file's mode is kept.
    ReplaceFile("C:\\strip.bmp", write("first"), ReplaceFlush::WrittenBack);
    // The mode is changed between the two replacements, so the second must take it from the file
    // on the disk and not from a default for new files.
    ASSERT_EQ(::chmod(drive.native("strip.bmp").toLocal8Bit().constData(), 0640), 0);
    ReplaceFile("C:\\strip.bmp", write("second, longer"), ReplaceFlush::WrittenBack);
    EXPECT_EQ(readFile(drive.native("strip.bmp")), "second, longer");
    struct stat info {};
    ASSERT_EQ(::stat(drive.native("strip.bmp").toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(NamesIn(drive.native()), QStringList({"strip.bmp"}));

    // A folder of that name stays a folder, and the file is not written.
    ASSERT_TRUE(QDir(drive.native()).mkdir("slBitMap.phr"));
    // A file cannot be renamed over a folder, so this has to fail even though writing the content
    // itself would work. The listing below shows that the new content left no file behind.
    EXPECT_THROW(ReplaceFile("C:\\slBitMap.phr", write("x"), ReplaceFlush::WrittenBack), EWriteError);
    EXPECT_TRUE(QFileInfo(drive.native("slBitMap.phr")).isDir());
    EXPECT_EQ(NamesIn(drive.native()), QStringList({"slBitMap.phr", "strip.bmp"}));
}

TEST(ReplaceFile, AWriteProtectedFolderIsRefusedNamingItAndNothingIsWritten)
{
    TempDrive drive;
    ASSERT_TRUE(QDir(drive.native()).mkpath("locked"));
    writeFile(drive.native("locked/photo.jpg"), Old);
    const QByteArray folder = QFile::encodeName(drive.native("locked"));
    // Takes the write permission from everyone, while the folder can still be listed and the old
    // file read.
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    const auto write = [](TStream& out) { out.WriteBuffer("new", 3); };
    // Root too: the folder's mode decides, as a file's read-only attribute does.
    try {
        ReplaceFile("C:\\locked\\photo.jpg", write);
        // Reached only when nothing was thrown. The exception is caught by hand here because its
        // message is compared, and its type tells a refusal to create from a failure while
        // writing.
        ADD_FAILURE() << "the write-protected folder was written into";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot create file \"C:\\locked\\photo.jpg\". The folder \"C:\\locked\\\" is write-protected.");
    }
    EXPECT_EQ(readFile(drive.native("locked/photo.jpg")), Old);
    EXPECT_EQ(NamesIn(drive.native("locked")), QStringList({"photo.jpg"}));
    // With the write permission back, the same call goes through, so the folder's mode was the
    // only obstacle.
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    ReplaceFile("C:\\locked\\photo.jpg", write);
    EXPECT_EQ(readFile(drive.native("locked/photo.jpg")), "new");
}

TEST(ReplaceFile, AFullDiskKeepsTheOldFile)
{
    SmallDisk disk(64);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallDisk::NeedsRoot;
    // This has to come before the disk is filled, while there is still room for the old file.
    writeFile(disk.Native("settings.ini"), Old);
    // A new file in a full folder, and an old one that would grow.
    disk.Fill();
    const QString folder = ToDrivePath(disk.Native());
    // The old file can only be kept if the new content is written beside it. That is where the
    // space runs out.
    EXPECT_EQ(MessageOfReplace(folder + "\\settings.ini", QByteArray(120000, 'n')),
              QStringLiteral("Cannot write file \"%1\\settings.ini\". No space left on device").arg(folder));
    EXPECT_EQ(readFile(disk.Native("settings.ini")), Old);
    // Only the file that filled the disk and the old one remain; the partial new one is gone.
    EXPECT_EQ(disk.Names(), QStringList({"filler", "settings.ini"}));

    ASSERT_TRUE(disk.MakeReadOnly());
    // The message changes from "Cannot write" to "Cannot create", because on a read-only disk not
    // even the new file can be started.
    EXPECT_EQ(MessageOfReplace(folder + "\\settings.ini", "new"),
              QStringLiteral("Cannot create file \"%1\\settings.ini\". Read-only file system").arg(folder));
    EXPECT_EQ(readFile(disk.Native("settings.ini")), Old);
}

TEST(FileStream, OpensOnlyRegularFilesAndNeverWaits)
{
    TempDrive drive;
    // Opening a pipe for reading normally waits until something opens it for writing. Nothing does
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(drive.native("pipe.phr")).constData(), 0644), 0);
    QDir().mkpath(drive.native("folder.phr"));
    // Reached through a link, so the check must look at the target. Reading this device would
    // never come to an end.
    QFile::link("/dev/zero", drive.native("device.phr"));
    writeFile(drive.native("file.phr"), "file");

    QElapsedTimer clock;
    clock.start();
    for (const char* name : {"pipe.phr", "folder.phr", "device.phr"}) {
        SCOPED_TRACE(name);
        const QString path = "C:\\" + QLatin1String(name);
        try {
            TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
            ADD_FAILURE() << "opened";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(path));
        }
        // The second way to read a file must refuse the same three, whatever the size limit.
        EXPECT_THROW(ReadFileBytes(path, 1000), EFOpenError);
    }
    // The limit in milliseconds covers all six attempts together.
    EXPECT_LT(clock.elapsed(), 5000);
    // The limit is inclusive: four bytes pass with a limit of 4. With 3 the read raises an error
    // and does not return a shortened content.
    EXPECT_EQ(ReadFileBytes("C:\\file.phr", 4), "file");
    EXPECT_THROW(ReadFileBytes("C:\\file.phr", 3), EReadError);
    EXPECT_THROW(ReadFileBytes("C:\\missing.phr", 3), EFOpenError);
}

}  // namespace
