// What the file layer leaves when it is refused, fails or is killed half-way:
// a read-only file is never replaced, no half-written file shows under a real
// name, and what a killed run left goes with the next replace in its folder.
// Long names work as short ones do.

#include "TestSupport.h"

#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TempFiles.h"
#include "platform/win/FileOps.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The old content of the files under test, so any later read that differs from it shows that a
// write got through.
const QByteArray KeptPhoto = "the photo as the user keeps it";

// The names of a folder that have the temporary files' pattern:
// ".~pixvale-<boot>-<pid>-XXXXXX".
QStringList TemporaryNamesIn(const QString& native)
{
    // Anchored at both ends, so a longer or shorter name does not count: ".~pixvale-notes.txt"
    // lacks the hex, pid and six-letter parts and is no match. Static, so the pattern is compiled
    // once.
    static const QRegularExpression temporary(QStringLiteral("^\\.~pixvale-[0-9a-f]{1,8}-[0-9]{1,10}-[A-Za-z0-9]{6}$"));
    QStringList names;
    for (const QString& name : AllNamesIn(native))
        if (temporary.match(name).hasMatch())
            names << name;
    return names;
}

// Hands all bytes to the stream in one WriteBuffer call inside ReplaceFile's callback. A refusal
// comes out as an exception, which the caller must catch.
void Replace(const QString& drivePath, const QByteArray& bytes)
{
    ReplaceFile(drivePath, [&](TStream& out) { out.WriteBuffer(bytes.constData(), bytes.size()); });
}

// Opened for reading and writing because setFileTime needs an open file and this mode keeps the
// content. A failed ASSERT leaves only this helper, not the test that called it.
void SetModified(const QString& native, const QDateTime& time)
{
    QFile file(native);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

TEST(ReadOnlyFile, NoWriteOfTheFileLayerReplacesIt)
{
    struct Case {
        const char* road;
        std::function<QString()> write;
    };
    // Each case returns its message as text, whether it came from an exception or an error
    // parameter, so one set of checks serves both. "<no error>" fails the check for "Cannot ".
    const Case cases[] = {
        {"replace",
         [] {
             try {
                 Replace("C:\\locked.jpg", "new bytes");
             } catch (const EFCreateError& e) {
                 return e.Message();
             }
             return QStringLiteral("<no error>");
         }},
        {"copy over it",
         [] {
             QString error;
             Win::CopyFile("C:\\new.jpg", "C:\\locked.jpg", false, &error);
             return error;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        TempDrive drive;
        writeFile(drive.native("locked.jpg"), KeptPhoto);
        writeFile(drive.native("new.jpg"), "new bytes");
        // Renaming over a file needs write permission on the folder, not on the file, so mode 0444
        // alone would not stop a replace by rename.
        ASSERT_EQ(::chmod(QFile::encodeName(drive.native("locked.jpg")).constData(), 0444), 0);
        const QString message = c.write();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot "))
                    && message.contains(QStringLiteral("\"C:\\locked.jpg\""))
                    && message.endsWith(QStringLiteral("Permission denied")))
            << message.toStdString();
        EXPECT_EQ(readFile(drive.native("locked.jpg")), KeptPhoto);
        // The full listing also proves that the refused write left no temporary file behind.
        EXPECT_EQ(AllNamesIn(drive.native()), QStringList({"locked.jpg", "new.jpg"}));
    }
}

TEST(TemporaryFiles, WhatAKilledRunLeftGoesWithTheNextReplaceInItsFolder)
{
    TempDrive drive;
    writeFile(drive.native("photo.jpg"), KeptPhoto);
    // A save killed half-way through its bytes.
    ASSERT_TRUE(KilledInChild([] {
        // The fault kills the process that meets it, hence the child. It strikes after 100 of the
        // 5000 bytes, which is the size expected of the leftover below.
        WriteFault kill(WriteFault::Killed, QString(), 0, WriteFault::Write, 100);
        Replace("C:\\photo.jpg", QByteArray(5000, 'n'));
    }));
    EXPECT_EQ(readFile(drive.native("photo.jpg")), KeptPhoto);
    const QStringList left = TemporaryNamesIn(drive.native());
    ASSERT_EQ(left.size(), 1) << AllNamesIn(drive.native()).join(' ').toStdString();
    EXPECT_EQ(QFileInfo(drive.native(left[0])).size(), 100);

    // What stays: a temporary file of this running program, one of another
    // boot or machine written lately, and files of other patterns.
    QByteArray ours;
    // Only the descriptor is closed below; the file stays, under a name made by this running
    // process, and the sweep must spare it.
    const int fd = CreateTemporaryFile(drive.native(), ours);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString fresh = QStringLiteral(".~pixvale-0f0f0f0f-1-abcdef");
    const QString stale = QStringLiteral(".~pixvale-0f0f0f0f-2-abcdef");
    const QStringList others = {".photo.jpg.Ab12Cd", ".~pixvale-notes.txt", "~pixvale-0f0f0f0f-3-abcdef"};
    for (const QString& name : QStringList{fresh, stale} + others)
        writeFile(drive.native(name), "left");
    // Apart from the pid field, age is all that sets this one apart from the fresh file, so it
    // alone of the two is expected to go.
    SetModified(drive.native(stale), QDateTime::currentDateTime().addDays(-2));

    // Writes a different file on purpose: the sweep covers the whole folder, not just leftovers of
    // the name being replaced.
    Replace("C:\\settings.ini", "a=1");
    QStringList expected
        = QStringList{QFileInfo(QFile::decodeName(ours)).fileName(), fresh, "photo.jpg", "settings.ini"} + others;
    // The lists are compared position by position, so the expected names must be in order too.
    expected.sort();
    EXPECT_EQ(AllNamesIn(drive.native()), expected);
}

// Copies, replacing copies and moves, cut short in their bytes or killed.
struct Transfer {
    // One way to bring big.avi from "in" to "out". targetExists tells the test to put an older
    // file at the target first; run returns success and takes a null error pointer when nobody
    // reads the message.
    const char* name;
    bool targetExists;
    std::function<bool(QString*)> run;
};

const Transfer Transfers[] = {
    {"copy", false, [](QString* error) { return Win::CopyFile("C:\\in\\big.avi", "C:\\out\\big.avi", true, error); }},
    {"copy over", true,
     [](QString* error) { return Win::CopyFile("C:\\in\\big.avi", "C:\\out\\big.avi", false, error); }},
    {"move", false, [](QString* error) { return Win::MoveFile("C:\\in\\big.avi", "C:\\out\\big.avi", error); }},
};

QByteArray BigContent()
{
    QByteArray bytes(3 << 20, '\0');
    // The first term repeats every 256 bytes and the second adds one per 4096, so neighbouring
    // pages differ: byte 0 is 0, byte 1 is 7, byte 4096 is 1. A page written at its neighbour's
    // place would show.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 4096);
    return bytes;
}

TEST(InterruptedTransfer, NoHalfCopiedFileShowsUnderItsName)
{
    const QByteArray content = BigContent();
    for (const Transfer& t : Transfers) {
        for (bool killed : {false, true}) {
            SCOPED_TRACE(std::string(t.name) + (killed ? ", killed" : ", failed"));
            TempDrive drive;
            QDir().mkpath(drive.native("in"));
            QDir().mkpath(drive.native("out"));
            writeFile(drive.native("in/big.avi"), content);
            if (t.targetExists)
                writeFile(drive.native("out/big.avi"), KeptPhoto);
            // readFile gives empty bytes for a missing file, so this one value stands for both
            // "unchanged" and "still absent". The listing after the sweep tells an absent file
            // from an empty one.
            const QByteArray before = t.targetExists ? KeptPhoto : QByteArray();
            // Within one file system a move is one rename: it is stopped there.
            const WriteFault::Step step
                = QLatin1String(t.name) == QLatin1String("move") ? WriteFault::Rename : WriteFault::Write;
            if (killed) {
                ASSERT_TRUE(KilledInChild([&] {
                    // For a copy the limit of 1 MiB falls inside the 3 MiB file, so some bytes are
                    // written and some are not.
                    WriteFault kill(WriteFault::Killed, QStringLiteral("big.avi"), 0, step, 1 << 20);
                    t.run(nullptr);
                }));
            } else {
                // Lives to the end of this branch only, so the repeated transfer below runs
                // without the fault.
                WriteFault fault(EIO, QStringLiteral("big.avi"), 0, step, 1 << 20);
                QString error;
                EXPECT_FALSE(t.run(&error));
                EXPECT_TRUE(error.endsWith(QStringLiteral("Input/output error"))) << error.toStdString();
                EXPECT_EQ(fault.Failures(), 1);
                // A transfer that fails must clean up after itself. A killed one cannot, so its
                // leftovers are left to the sweep below.
                EXPECT_TRUE(TemporaryNamesIn(drive.native("out")).isEmpty());
            }
            EXPECT_EQ(readFile(drive.native("in/big.avi")), content);
            EXPECT_EQ(readFile(drive.native("out/big.avi")), before);
            SweepTemporaryFiles(drive.native("out"));
            EXPECT_EQ(AllNamesIn(drive.native("out")), t.targetExists ? QStringList{"big.avi"} : QStringList{});
            // Let through, the same transfer lands whole.
            QString error;
            EXPECT_TRUE(t.run(&error)) << error.toStdString();
            EXPECT_EQ(readFile(drive.native("out/big.avi")), content);
        }
    }
}

TEST(LongNames, ANameNearTheLimitIsReplacedCopiedAndTrashed)
{
    // File names are limited to 255 bytes. 246 is the first length at which the ten characters of
    // ".trashinfo" no longer fit: 246 + 10 = 256.
    for (int length : {246, 250, 255}) {
        SCOPED_TRACE(length);
        TempDrive drive;
        // Two-byte letters, so that a shortened name must keep whole characters.
        const QString name = QString(length - 6, QChar(u'x')) + QStringLiteral("\u00e9.jpg");
        // The limit counts bytes, not characters: for 246, 240 letters x, two bytes for the
        // accented letter and four for ".jpg".
        ASSERT_EQ(QFile::encodeName(name).size(), length);
        const QString path = QStringLiteral("C:\\") + name;
        writeFile(drive.native(name), KeptPhoto);

        Replace(path, "rewritten");
        EXPECT_EQ(readFile(drive.native(name)), "rewritten");
        writeFile(drive.native("other.jpg"), "copied");
        QString error;
        EXPECT_TRUE(Win::CopyFile("C:\\other.jpg", path, false, &error)) << error.toStdString();
        EXPECT_EQ(readFile(drive.native(name)), "copied");

        EXPECT_TRUE(RecycleAnsweringYes(path, &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(drive.native(name)));
        // TempDrive points XDG_DATA_HOME at its "data" folder, so the Trash lies inside the
        // temporary drive.
        const QString trash = drive.native("data/Trash");
        const QStringList records = QDir(trash + "/info").entryList(QDir::Files);
        ASSERT_EQ(records.size(), 1);
        QSettings info(trash + "/info/" + records[0], QSettings::IniFormat);
        // The record must hold the full original path, percent-encoded, even where the name inside
        // the Trash had to be shortened.
        EXPECT_EQ(QUrl::fromPercentEncoding(info.value("Trash Info/Path").toByteArray()), drive.native(name));
        // sizeof counts the closing zero, so 11 - 1 = 10 characters go: "a.jpg.trashinfo" becomes
        // "a.jpg", the name under "files".
        const QString inTrash = records[0].chopped(int(sizeof ".trashinfo" - 1));
        EXPECT_TRUE(inTrash.endsWith(QStringLiteral(".jpg")));
        EXPECT_EQ(readFile(trash + "/files/" + inTrash), "copied");

        // The Trash took the file, so it is written again for the permanent delete.
        writeFile(drive.native(name), KeptPhoto);
        EXPECT_TRUE(Win::DeleteFile(path, &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(drive.native(name)));
    }
}

}  // namespace
