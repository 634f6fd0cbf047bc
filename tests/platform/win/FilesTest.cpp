// File operations: copy keeping the modification time and never overwriting
// unless asked, moves that never replace, the Trash, recursive deletes that
// never follow links, and the safe replacement of a file.

#include "TestSupport.h"

#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ModalSeam.h"
#include "platform/win/FileOps.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A time in whole seconds and far from today, so a copy or move that stamped the current time
// could not match it by chance. Both the copy test and the move between file systems compare
// against it.
const QDateTime oldTime = QDateTime(QDate(2008, 5, 17), QTime(14, 30, 6));

// The file has to be open for its time to be set. ReadWrite does not truncate, so the bytes
// written before stay. The assertions leave only this helper when they fail; the calling test runs
// on.
void setModified(const QString& native, const QDateTime& time)
{
    QFile file(native);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. A failed stat
// gives -1, which equals no mode, so a missing file fails the comparison instead of matching by
// accident.
int modeOf(const QString& native)
{
    struct stat st {};
    return ::stat(QFile::encodeName(native).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST(CopyFile, KeepsBytesModeAndModificationTime)
{
    TempDrive c;
    writeFile(c.native("a.jpg"), "picture bytes");
    ::chmod(QFile::encodeName(c.native("a.jpg")).constData(), 0640);
    // This has to follow writeFile, since writing sets the modification time to now.
    setModified(c.native("a.jpg"), oldTime);

    QString error;
    // No album folder exists here, so the system could not walk "album/.." itself. The copy can
    // only succeed when the dots are resolved in the path's text, which gives C:\b.jpg.
    ASSERT_TRUE(Win::CopyFile("C:\\a.jpg", "C:\\album\\..\\b.jpg", true, &error)) << error.toStdString();
    EXPECT_EQ(readFile(c.native("b.jpg")), "picture bytes");
    EXPECT_EQ(QFileInfo(c.native("b.jpg")).lastModified(), oldTime);
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so the mode must
    // have been carried over.
    EXPECT_EQ(modeOf(c.native("b.jpg")), 0640);
}

TEST(CopyFile, RefusesToOverwriteUnlessAsked)
{
    TempDrive c;
    writeFile(c.native("a.jpg"), "new");
    writeFile(c.native("b.jpg"), "old");

    QString error;
    // True as the third argument makes an existing destination an error. The message must name
    // that destination in its drive form, not as a native path.
    EXPECT_FALSE(Win::CopyFile("C:\\a.jpg", "C:\\b.jpg", true, &error));
    EXPECT_TRUE(error.contains("C:\\b.jpg")) << error.toStdString();
    EXPECT_EQ(readFile(c.native("b.jpg")), "old");

    EXPECT_TRUE(Win::CopyFile("C:\\a.jpg", "C:\\b.jpg", false));
    EXPECT_EQ(readFile(c.native("b.jpg")), "new");
    // Onto itself nothing is lost.
    EXPECT_FALSE(Win::CopyFile("C:\\a.jpg", "C:\\a.jpg", false));
    // A copy that emptied the destination before reading the source would have left this file with
    // no bytes.
    EXPECT_EQ(readFile(c.native("a.jpg")), "new");
    // Failures leave no partial or temporary files behind.
    EXPECT_FALSE(Win::CopyFile("C:\\missing.jpg", "C:\\c.jpg", true));
    EXPECT_FALSE(Win::CopyFile("C:\\a.jpg", "C:\\no folder\\c.jpg", true));
    // Hidden entries are listed as well, so a temporary file with a leading dot would show up.
    // That c.jpg is absent also covers the missing source, and the folder that does not exist is
    // not created for the copy.
    EXPECT_EQ(QDir(c.native()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.jpg", "b.jpg"}));
}

TEST(MoveFile, RenamesAndNeverReplaces)
{
    TempDrive c;
    writeFile(c.native("a.jpg"), "a");
    writeFile(c.native("b.jpg"), "b");
    // A refused move must leave both sides alone, so the source is checked as well as the
    // destination.
    EXPECT_FALSE(Win::MoveFile("C:\\a.jpg", "C:\\b.jpg"));
    EXPECT_EQ(readFile(c.native("a.jpg")), "a");
    EXPECT_EQ(readFile(c.native("b.jpg")), "b");
    QDir().mkpath(c.native("album"));
    EXPECT_TRUE(Win::MoveFile("C:\\a.jpg", "C:\\album\\a.jpg"));
    EXPECT_FALSE(QFileInfo::exists(c.native("a.jpg")));
    EXPECT_EQ(readFile(c.native("album/a.jpg")), "a");
    // The same call takes a whole folder, and the file inside is found under the new name.
    EXPECT_TRUE(Win::MoveFile("C:\\album", "C:\\renamed"));
    EXPECT_EQ(readFile(c.native("renamed/a.jpg")), "a");
}

// The record of a trashed item, read back as the freedesktop trash spec says.
QString trashedPath(const QString& infoFile)
{
    // The group name and the key join with a slash, so "Path" below "[Trash Info]" is "Trash
    // Info/Path". The value is percent-encoded: "beach%20100%25.jpg" comes back as "beach
    // 100%.jpg".
    QSettings info(infoFile, QSettings::IniFormat);
    return QUrl::fromPercentEncoding(info.value("Trash Info/Path").toByteArray());
}

TEST(Trash, FileLandsInTrashFilesWithAMatchingTrashinfo)
{
    TempDrive c;
    // The space and the percent sign both need encoding in the record, and the equal names in two
    // folders force a clash inside the Trash.
    writeFile(c.native("My Photos/beach 100%.jpg"), "sand");
    writeFile(c.native("other/beach 100%.jpg"), "sea");

    ASSERT_TRUE(RecycleAnsweringYes("C:\\My Photos\\beach 100%.jpg"));
    ASSERT_TRUE(RecycleAnsweringYes("C:\\other\\beach 100%.jpg"));  // the same name again
    EXPECT_FALSE(QFileInfo::exists(c.native("My Photos/beach 100%.jpg")));

    const QString trash = c.native("data/Trash");
    EXPECT_EQ(readFile(trash + "/files/beach 100%.jpg"), "sand");
    // On a clash the number goes before the extension, and the record takes the same changed name.
    // Its Path still holds the original name, or the file could not be put back where it was.
    EXPECT_EQ(readFile(trash + "/files/beach 100%.2.jpg"), "sea");
    const QByteArray info = readFile(trash + "/info/beach 100%.jpg.trashinfo");
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=")) << info.toStdString();
    // The slash is exempt from the encoding, so the folders of the path stay separated while the
    // percent sign of the name becomes %25.
    EXPECT_TRUE(info.contains("Path=" + QUrl::toPercentEncoding(c.native("My Photos/beach 100%.jpg"), "/") + "\n"));
    // Only the start of the year is compared, because the rest depends on the clock.
    EXPECT_TRUE(info.contains("\nDeletionDate=20"));
    EXPECT_EQ(trashedPath(trash + "/info/beach 100%.jpg.trashinfo"), c.native("My Photos/beach 100%.jpg"));
    EXPECT_EQ(trashedPath(trash + "/info/beach 100%.2.jpg.trashinfo"), c.native("other/beach 100%.jpg"));

    QString error;
    EXPECT_FALSE(RecycleAnsweringYes("C:\\gone.jpg", &error));
    EXPECT_TRUE(error.startsWith("Cannot move \"C:\\gone.jpg\" to the Trash")) << error.toStdString();
}

TEST(Trash, ShellRecycleAsksFirstAndIsAllOrNothing)
{
    TempDrive c;
    writeFile(c.native("a.jpg"), "a");
    writeFile(c.native("b.jpg"), "b");
    ScriptedDialogs dialogs;

    dialogs.AnswerMessage(IDNO);
    // The answer No must leave the file in place. The checks that follow pin the wording, where a
    // single item is named without its folder, and the two buttons offered.
    EXPECT_FALSE(Win::ShellRecycle({"C:\\a.jpg"}));
    EXPECT_TRUE(QFileInfo::exists(c.native("a.jpg")));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Delete File");
    EXPECT_EQ(dialogs.Messages()[0].text, "Are you sure you want to move \"a.jpg\" to the Trash?");
    EXPECT_EQ(dialogs.Messages()[0].results, std::vector<int>({IDYES, IDNO}));

    // One of three cannot go: the two that could come back.
    dialogs.AnswerMessage(IDYES);
    // The missing file stands in the middle, so one good file comes before the failure and one
    // after it. Both must be in their old place afterwards, and no record of them may remain in
    // the Trash.
    EXPECT_FALSE(Win::ShellRecycle({"C:\\a.jpg", "C:\\missing.jpg", "C:\\b.jpg"}));
    EXPECT_EQ(readFile(c.native("a.jpg")), "a");
    EXPECT_EQ(readFile(c.native("b.jpg")), "b");
    EXPECT_TRUE(QDir(c.native("data/Trash/info")).isEmpty());
    // The list keeps growing through the test: index 0 is the refused question, 1 the question
    // about three items and 2 the report of the failure.
    ASSERT_EQ(dialogs.Messages().size(), 3u);
    EXPECT_EQ(dialogs.Messages()[1].text, "Are you sure you want to move these 3 items to the Trash?");
    EXPECT_TRUE(dialogs.Messages()[2].text.startsWith("Cannot move \"C:\\missing.jpg\" to the Trash"));

    dialogs.AnswerMessage(IDYES);
    EXPECT_TRUE(Win::ShellRecycle({"C:\\a.jpg", "C:\\b.jpg"}));
    EXPECT_EQ(QDir(c.native("data/Trash/files")).entryList(QDir::Files), QStringList({"a.jpg", "b.jpg"}));
    // Three answers were queued for three questions. None left over shows that each question was
    // really asked.
    EXPECT_EQ(dialogs.Unused(), 0u);
}

// A second file system (tmpfs), as a USB stick is one: moves copy and remove,
// the Trash is ".Trash-<uid>" at the top of that file system.
TEST(OtherFileSystem, MoveCopiesThenRemovesAndTrashUsesTheTopDirectory)
{
    TempDrive c;
    const QString top = "/dev/shm";
    struct stat here {
    }, there{};
    // Different device numbers mean different file systems. Where they are equal, a move would be
    // a plain rename and the test would prove nothing, so it is skipped.
    if (::stat(QFile::encodeName(c.native()).constData(), &here) != 0 || ::stat(top.toUtf8().constData(), &there) != 0
        || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at " << top.toStdString();
    QTemporaryDir stick(top + "/pixvale-test-XXXXXX");
    ASSERT_TRUE(stick.isValid());
    const QString trash = top + "/.Trash-" + QString::number(::getuid());
    // Read before anything is trashed, because the clean-up at the end may remove the whole folder
    // only if this test caused it to be made.
    const bool trashExisted = QFileInfo::exists(trash);

    writeFile(c.native("a.jpg"), "a");
    setModified(c.native("a.jpg"), oldTime);
    const QString onStick = ToDrivePath(stick.path());
    // A rename cannot cross file systems, so the bytes have to be copied and the source removed.
    // The old modification time must survive that path too.
    ASSERT_TRUE(Win::MoveFile("C:\\a.jpg", onStick + "\\a.jpg"));
    EXPECT_FALSE(QFileInfo::exists(c.native("a.jpg")));
    EXPECT_EQ(readFile(stick.path() + "/a.jpg"), "a");
    EXPECT_EQ(QFileInfo(stick.path() + "/a.jpg").lastModified(), oldTime);
    writeFile(c.native("b.jpg"), "b");
    // The rule against replacing is checked in the copying direction as well, where no rename
    // guards the destination.
    EXPECT_FALSE(Win::MoveFile(onStick + "\\a.jpg", "C:\\b.jpg"));  // never replaces
    EXPECT_EQ(readFile(c.native("b.jpg")), "b");
    EXPECT_EQ(readFile(stick.path() + "/a.jpg"), "a");

    ASSERT_TRUE(RecycleAnsweringYes(onStick + "\\a.jpg"));
    const QString name = QFileInfo(stick.path()).fileName();
    QDir trashFiles(trash + "/files");
    // This Trash is shared with the user's other programs and may already hold an a.jpg, so ours
    // can have a numbered name such as a.2.jpg. The pattern admits both.
    const QStringList trashed = trashFiles.entryList({"a*.jpg"}, QDir::Files);
    ASSERT_FALSE(trashed.isEmpty());
    QString found;
    // The random name of the stick's folder is part of the recorded path, so only the entry made
    // by this run can match.
    for (const QString& entry : trashed)
        if (trashedPath(trash + "/info/" + entry + ".trashinfo") == name + "/a.jpg")
            found = entry;  // the recorded path is relative to the top directory
    EXPECT_FALSE(found.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(c.native("data/Trash/files/a.jpg")));
    if (!found.isEmpty()) {
        EXPECT_EQ(readFile(trash + "/files/" + found), "a");
        // The shared Trash outlives the temporary folders, so the file and its record are both
        // taken out by hand.
        QFile::remove(trash + "/files/" + found);
        QFile::remove(trash + "/info/" + found + ".trashinfo");
    }
    if (!trashExisted)
        QDir(trash).removeRecursively();
}

TEST(DeleteTree, RemovesEverythingButNeverFollowsALink)
{
    TempDrive c;
    writeFile(c.native("keep/precious.jpg"), "keep me");
    writeFile(c.native("album/a.jpg"), "a");
    // A listing that skipped hidden entries would leave this folder behind, and its parent could
    // then not be removed because it was not empty.
    writeFile(c.native("album/.hidden/b.jpg"), "b");
    writeFile(c.native("album/deep/er/c.jpg"), "c");
    QFile::link(c.native("keep"), c.native("album/link to keep"));
    QFile::link(c.native("keep/precious.jpg"), c.native("album/deep/file link.jpg"));
    ::chmod(QFile::encodeName(c.native("album/a.jpg")).constData(), 0444);

    // The path ends in a backslash, which must make no difference. The file a.jpg is read-only by
    // now and has to go all the same.
    EXPECT_TRUE(Win::DeleteTree("C:\\album\\"));
    EXPECT_FALSE(QFileInfo::exists(c.native("album")));
    EXPECT_EQ(readFile(c.native("keep/precious.jpg")), "keep me");

    // A link given itself is removed as a link.
    QFile::link(c.native("keep"), c.native("link"));
    EXPECT_TRUE(Win::DeleteTree("C:\\link"));
    // The check looks at the link itself. An existence check would follow it to its target
    // instead.
    EXPECT_FALSE(QFileInfo(c.native("link")).isSymLink());
    EXPECT_EQ(readFile(c.native("keep/precious.jpg")), "keep me");
    EXPECT_FALSE(Win::DeleteTree("C:\\missing"));
}

TEST(DeleteFile, RemovesFilesButNotFolders)
{
    TempDrive c;
    writeFile(c.native("a.jpg"), "a");
    QDir().mkpath(c.native("folder"));
    EXPECT_TRUE(Win::DeleteFile("C:\\a.jpg"));
    EXPECT_FALSE(QFileInfo::exists(c.native("a.jpg")));
    // A folder is refused even when it is empty, as this one is.
    EXPECT_FALSE(Win::DeleteFile("C:\\folder"));
    EXPECT_TRUE(QFileInfo(c.native("folder")).isDir());
}

TEST(ReplaceFile, KeepsTheOldModeAndTheOldFileWhenTheWriterFails)
{
    TempDrive c;
    writeFile(c.native("settings.ini"), "old settings");
    ::chmod(QFile::encodeName(c.native("settings.ini")).constData(), 0604);

    // The writer gets a stream and never sees the file's name. The count 12 is the length of "new
    // settings" without its closing zero.
    ReplaceFile("C:\\settings.ini", [](TStream& out) { out.WriteBuffer("new settings", 12); });
    EXPECT_EQ(readFile(c.native("settings.ini")), "new settings");
    EXPECT_EQ(modeOf(c.native("settings.ini")), 0604);

    // The exception of the writer must reach the caller, and the four bytes already written must
    // not show up in the file.
    EXPECT_THROW(ReplaceFile("C:\\settings.ini",
                             [](TStream& out) {
                                 out.WriteBuffer("half", 4);
                                 throw EWriteError("disk full");
                             }),
                 EWriteError);
    EXPECT_EQ(readFile(c.native("settings.ini")), "new settings");
    EXPECT_EQ(QDir(c.native()).entryList(QDir::Files | QDir::Hidden), QStringList({"settings.ini"}));

    // Through a symbolic link the real file is replaced and the link stays.
    QDir().mkpath(c.native("real"));
    writeFile(c.native("real/target.ini"), "target");
    QFile::link(c.native("real/target.ini"), c.native("link.ini"));
    // Renaming a new file over link.ini itself would turn the link into a regular file, so the
    // replacement has to happen at the link's target.
    ReplaceFile("C:\\link.ini", [](TStream& out) { out.WriteBuffer("via link", 8); });
    EXPECT_TRUE(QFileInfo(c.native("link.ini")).isSymLink());
    EXPECT_EQ(readFile(c.native("real/target.ini")), "via link");
}

}  // namespace
