// Deleting, renaming and creating folders: the guards that keep drive roots,
// CD drives and the program's data safe, the questions asked, and the cache
// folders that follow the folders on disk.

#include "FolderFixture.h"

#include "main/folders/FolderCommands.h"
#include "main/folders/FolderGuards.h"
#include "platform/forms/Dialogs.h"
#include "tests/support/CaseNames.h"

#include <QFile>
#include <QImage>

namespace {

// Runs the folder commands against the fixture's drives and checks the disk, the dialogs and the
// thumbnail cache afterwards. A test queues its answers in dialogs first, since a command asks
// while it runs, then calls the command and reads back the recorded messages and inputs. The
// guards are tested alone as functions that return a refusal text, empty when the action is
// allowed, and again through the delete and rename commands, which must refuse before they ask
// anything. RenameFixture adds a folder of real pictures, so that a rename can meet a finished or
// a half-built catalogue.
struct GuardCase {
    const char* folder;
    const char* refusal;  // a part of the message, or "" when allowed
};

// GoogleTest picks this up by the parameter's type, so a failing case is shown by its folder.
void PrintTo(const GuardCase& guard, std::ostream* out) { *out << guard.folder; }

// FolderFixture is already a test class, so just the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ProtectedFolders : public FolderFixture, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ProtectedFolders, RefusesWhatWouldHarmDrivesOrData)
{
    const GuardCase c = GetParam();
    const QString refusal = ProtectedFolderRefusal(QString::fromLatin1(c.folder), QStringLiteral("deleted"));
    // An allowed folder needs a branch of its own: every string contains the empty string, so the
    // check below would pass for any refusal.
    if (*c.refusal == 0)
        EXPECT_EQ(refusal, QString());
    else
        EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << refusal.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ProtectedFolders,
                         ::testing::Values(GuardCase{"C:\\", "is the root of a drive and cannot be deleted."},
                                           GuardCase{"E:\\", "is the root of a drive"},
                                           GuardCase{"F:\\photos", "is on a read-only drive"},
                                           GuardCase{"C:\\appdata", "holds the program's data"},
                                           GuardCase{"C:\\appdata\\Pixvale\\", "holds the program's data"},
                                           GuardCase{"C:\\mounted", "holds the drive H:\\"},
                                           GuardCase{"C:\\mounted\\h", "holds the drive H:\\"},
                                           GuardCase{"C:\\My Daviv Archive Vorna", ""}, GuardCase{"C:\\appdata2", ""},
                                           GuardCase{"E:\\photos\\2008", ""}),
                         [](const auto& info) { return CaseName(QString::fromLatin1(info.param.folder)); });

TEST_F(FolderFixture, GuardSeesThroughSymbolicLinks)
{
    // The link's own path names nothing protected; the guard has to follow it to C:\mounted to
    // find the drive.
    ASSERT_TRUE(QFile::link(Native("C:\\mounted"), Native("C:\\shortcut")));
    EXPECT_TRUE(ProtectedFolderRefusal("C:\\shortcut", "deleted").contains("holds the drive H:\\"));
}

TEST(FolderNames, RefusesSeparatorsAndClimbing)
{
    // Two dots are refused anywhere in the name, so "a..b" fails while "a.b" below passes. A name
    // of blanks counts as no name.
    for (const char* bad : {"a\\b", "a/b", "c:", "..", "a..b", ".", "", "   "})
        EXPECT_FALSE(FolderNameRefusal(QString::fromLatin1(bad)).isEmpty()) << bad;
    for (const char* good : {"My New Folder", "2008 Trip", "a.b", "Фото"})
        EXPECT_EQ(FolderNameRefusal(QString::fromUtf8(good)), QString()) << good;
}

TEST(FileNames, RefuseSeparatorsClimbingBlanksLineBreaksAndHiddenNames)
{
    const QString climbing = QStringLiteral("A file name cannot hold \"\\\", \"/\", \":\" or \"..\".");
    const QString empty = QStringLiteral("Enter a file name, please.");
    const QString hidden = QStringLiteral("A file name cannot begin with \".\": the file would be hidden.");
    // The order of the checks shows in the dots: "." and ".." get the climbing text and not the
    // one for hidden names, which ".x" gets. A line break shares the climbing text too. Blanks
    // alone count as empty, but a leading blank before other letters is accepted.
    const std::pair<const char*, QString> cases[] = {
        {"../x", climbing},
        {"a/b", climbing},
        {"a\\b", climbing},
        {"..", climbing},
        {".", climbing},
        {"c:x", climbing},
        {"a\nb", climbing},
        {"", empty},
        {" ", empty},
        {"\t", empty},
        {".x", hidden},
        {"Image", QString()},
        {"Köln Café Zoë", QString()},
        {"東京", QString()},
        {"a.b", QString()},
        {" lead", QString()},
    };
    for (const auto& [name, refusal] : cases)
        EXPECT_EQ(FileNameRefusal(QString::fromUtf8(name)), refusal) << name;
    EXPECT_EQ(FolderNameRefusal(QStringLiteral("two\r\nlines")),
              QStringLiteral("A folder name cannot hold \"\\\", \"/\", \":\" or \"..\"."));
}

// --- Delete Folder and Delete Album(s) -------------------------------------

TEST_F(FolderFixture, DeleteFolderRemovesTheFolderAndItsCache)
{
    MakeFolder("C:\\Photos\\2008.05 Trip");
    WriteFile("C:\\Photos\\2008.05 Trip\\a.jpg");
    WriteFile("C:\\Photos\\b.jpg");
    // The cache path ends in a separator, so a file name can be put straight behind it.
    const QString cache = catalogue.CacheFolderOf("C:\\Photos");
    MakeFolder(cache);
    WriteFile(cache + "slBitMap.phr");
    dialogs.AnswerMessage(IDYES);

    // The closing backslash must not get into the question, which names the folder as "Photos".
    EXPECT_TRUE(DeleteFolderCommand("C:\\Photos\\", catalogue, DeletedFolder::Folder));

    EXPECT_FALSE(Exists("C:\\Photos"));
    EXPECT_FALSE(Exists(cache));
    // The folder goes to the trash as a whole tree, not file by file. The desktop trash keeps the
    // content under files and a record of the same name under info.
    EXPECT_TRUE(QFileInfo::exists(temp.path() + "/xdg/Trash/files/Photos/2008.05 Trip/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(temp.path() + "/xdg/Trash/info/Photos.trashinfo"));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    // The two files lie at different depths, one in the folder and one in its subfolder, so the
    // count has to go down the tree.
    EXPECT_EQ(dialogs.Messages()[0].text, "Delete the folder \"Photos\" with its 2 files?");
    EXPECT_EQ(dialogs.Messages()[0].caption, "Warning");
}

TEST_F(FolderFixture, DeleteFolderCancelledKeepsEverything)
{
    MakeFolder("C:\\Photos");
    dialogs.AnswerMessage(IDCANCEL);
    EXPECT_FALSE(DeleteFolderCommand("C:\\Photos", catalogue, DeletedFolder::Folder));
    EXPECT_TRUE(Exists("C:\\Photos"));
}

TEST_F(FolderFixture, DeleteFolderRefusesWithoutAsking)
{
    // One folder for each guard: a drive root, the program's data, a mounted drive, and the root
    // of a read-only drive.
    for (const char* folder : {"C:\\", "C:\\appdata", "C:\\mounted", "F:\\"}) {
        EXPECT_FALSE(DeleteFolderCommand(QString::fromLatin1(folder), catalogue, DeletedFolder::Folder)) << folder;
        EXPECT_TRUE(Exists(QString::fromLatin1(folder))) << folder;
    }
    EXPECT_TRUE(Exists("C:\\mounted\\h"));
    EXPECT_TRUE(Exists("C:\\appdata\\Pixvale\\BaseThumbnail"));
    const QStringList texts = MessageTexts();
    ASSERT_EQ(texts.size(), 4);
    // Four messages for four folders, none of them the question, show that each refusal came in
    // its place.
    for (const QString& text : texts)
        EXPECT_FALSE(text.startsWith("Delete the folder")) << text.toStdString();
    EXPECT_EQ(dialogs.Unused(), 0u);
}

TEST_F(FolderFixture, DeleteFolderWithNoPathDoesNothing)
{
    // An empty path is no error to report: the command gives false without a message.
    EXPECT_FALSE(DeleteFolderCommand(QString(), catalogue, DeletedFolder::Folder));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(FolderFixture, DeleteAlbumRemovesOnlyTheSelectedAlbum)
{
    const QString album = "C:\\My Daviv Archive Vorna\\Landscapes\\City";
    WriteFile(album + "\\a.jpg");
    // Made by hand so that its removal together with the album can be seen.
    MakeFolder(catalogue.CacheFolderOf(album));
    dialogs.AnswerMessage(IDYES);

    EXPECT_TRUE(DeleteFolderCommand(album, catalogue, DeletedFolder::Album));

    EXPECT_EQ(MessageTexts(), QStringList{"Are you shure you want to delete this Album?"});
    EXPECT_FALSE(Exists(album));
    // The trash entry carries just the album's own name, without the folders above it.
    EXPECT_TRUE(QFileInfo::exists(temp.path() + "/xdg/Trash/files/City/a.jpg"));
    EXPECT_FALSE(Exists(catalogue.CacheFolderOf(album)));
    EXPECT_TRUE(Exists("C:\\My Daviv Archive Vorna\\Landscapes"));
}

// --- Rename Folder -----------------------------------------------------------

class RenameFixture : public FolderFixture {
protected:
    void WriteBitmap(const QString& drivePath)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // Inside a helper a failed ASSERT leaves just the helper; the calling test goes on.
        ASSERT_TRUE(image.save(Native(drivePath), "BMP"));
    }
    // Shows C:\Photos with three pictures; with finish the thumbnails are built.
    void ShowPhotos(bool finish)
    {
        // Making Sub makes C:\Photos as well. The subfolder gives the rename a nested cache folder
        // to move.
        MakeFolder("C:\\Photos\\Sub");
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            WriteBitmap(QStringLiteral("C:\\Photos\\") + QString::fromLatin1(name));
        catalogue.ClearCatalogue();
        ASSERT_EQ(catalogue.LoadOrBuildFolder("C:\\Photos\\", false), FolderShow::Building);
        // Drives the build by hand instead of through an event loop: each call does one timer
        // step, until the catalogue switches timer1 off. With finish false the build stays
        // pending.
        while (finish && view.timer1)
            catalogue.Timer1Timer();
    }
    // Lists the names saved in a folder's catalogue file, sorted so that the order of saving does
    // not matter. A missing file gives an empty list, the same as a file with no names.
    QStringList CacheNames(const QString& folder)
    {
        QFile file(Native(catalogue.CacheFolderOf(folder) + "slBitMap.phr"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList names = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
};

TEST_F(RenameFixture, RenamesOnDiskAndMovesTheCache)
{
    ShowPhotos(true);
    MakeFolder(catalogue.CacheFolderOf("C:\\Photos\\Sub"));
    dialogs.AnswerInput(QStringLiteral("Pictures"));

    // The result has no closing backslash, while the catalogue's current folder, checked below,
    // keeps one.
    EXPECT_EQ(RenameFolderCommand("C:\\Photos", catalogue), "C:\\Pictures");

    ASSERT_EQ(dialogs.Inputs().size(), 1u);
    EXPECT_EQ(dialogs.Inputs()[0].caption, "Enter New Folder Name");
    EXPECT_EQ(dialogs.Inputs()[0].prompt, "Enter a string: ");
    EXPECT_EQ(dialogs.Inputs()[0].initialText, "Photos");
    EXPECT_FALSE(Exists("C:\\Photos"));
    EXPECT_TRUE(Exists("C:\\Pictures\\a.bmp"));
    EXPECT_FALSE(Exists(catalogue.CacheFolderOf("C:\\Photos")));
    EXPECT_EQ(CacheNames("C:\\Pictures"), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    // The subfolder's cache has to move along, since cache folders are found by the folder's path
    // and that path has changed too.
    EXPECT_TRUE(Exists(catalogue.CacheFolderOf("C:\\Pictures\\Sub")));
    EXPECT_EQ(catalogue.CurrentFolder(), "C:\\Pictures\\");
    // The moved cache still counts as current, so the rename has not made the thumbnails out of
    // date.
    EXPECT_TRUE(catalogue.CacheIsCurrent("C:\\Pictures\\"));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(RenameFixture, RenameDuringABuildSavesNoPartialCatalogue)
{
    ShowPhotos(false);
    // Both checks make sure the rename really falls into a running build, with fewer than the
    // three pictures done; otherwise the test would prove nothing.
    ASSERT_TRUE(view.timer1);
    ASSERT_LT(catalogue.ThumbLoadIndex, 3);
    dialogs.AnswerInput(QStringLiteral("Pictures"));

    EXPECT_EQ(RenameFolderCommand("C:\\Photos", catalogue), "C:\\Pictures");
    // A catalogue saved now would lack the pictures not yet built, so no names may be found in the
    // new place.
    EXPECT_EQ(CacheNames("C:\\Pictures"), QStringList());
    EXPECT_EQ(catalogue.CurrentFolder(), "C:\\Pictures\\");

    // The build goes on in the renamed folder and saves the whole catalogue.
    while (view.timer1)
        catalogue.Timer1Timer();
    EXPECT_EQ(CacheNames("C:\\Pictures"), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_TRUE(catalogue.CacheIsCurrent("C:\\Pictures\\"));
    // The resumed build must not write to the cache of the old name and so bring it back.
    EXPECT_FALSE(Exists(catalogue.CacheFolderOf("C:\\Photos")));
}

TEST_F(RenameFixture, RenameToItsOwnNameSaysDirectoryExists)
{
    MakeFolder("C:\\Photos");
    dialogs.AnswerInput(QStringLiteral("Photos"));
    // The folder itself holds the name, so it is refused like any other name in use. An empty
    // result means nothing was renamed.
    EXPECT_EQ(RenameFolderCommand("C:\\Photos", catalogue), QString());
    EXPECT_EQ(MessageTexts(), QStringList{"     Directory Exists!     "});
    EXPECT_TRUE(Exists("C:\\Photos"));
}

TEST_F(RenameFixture, RenameOntoAFileSaysDirectoryExists)
{
    MakeFolder("C:\\Photos");
    // A file blocks the name just as a folder does, and gets the same message.
    WriteFile("C:\\notes");
    dialogs.AnswerInput(QStringLiteral("notes"));
    EXPECT_EQ(RenameFolderCommand("C:\\Photos", catalogue), QString());
    EXPECT_EQ(MessageTexts(), QStringList{"     Directory Exists!     "});
}

TEST_F(RenameFixture, RenameRefusesBadNamesAndCancelKeepsTheFolder)
{
    MakeFolder("C:\\Photos");
    for (const char* bad : {"..\\x", "a/b", "d:x", ".."}) {
        dialogs.AnswerInput(QString::fromLatin1(bad));
        EXPECT_EQ(RenameFolderCommand("C:\\Photos", catalogue), QString()) << bad;
    }
    EXPECT_EQ(MessageTexts().size(), 4);
    for (const QString& text : MessageTexts())
        EXPECT_TRUE(text.startsWith("A folder name cannot hold")) << text.toStdString();

    // The answers are used in the order they were queued, one for each of the two calls below.
    // Both end without a message, so the count stays at the four from the bad names.
    dialogs.AnswerInput(QString());     // an empty answer
    dialogs.AnswerInput(std::nullopt);  // Cancel
    EXPECT_EQ(RenameFolderCommand("C:\\Photos", catalogue), QString());
    EXPECT_EQ(RenameFolderCommand("C:\\Photos", catalogue), QString());
    EXPECT_EQ(MessageTexts().size(), 4);
    EXPECT_TRUE(Exists("C:\\Photos"));
    // The first bad name, "..\x", must not have moved the folder to another place.
    EXPECT_FALSE(Exists("C:\\x"));
}

TEST_F(RenameFixture, RenameRefusesRootsDataAndCdFoldersWithoutAsking)
{
    for (const char* folder : {"C:\\", "G:\\", "C:\\appdata\\Pixvale", "C:\\mounted", "F:\\photos"})
        EXPECT_EQ(RenameFolderCommand(QString::fromLatin1(folder), catalogue), QString()) << folder;
    // The guard comes before the input dialog, so nobody types a name for a folder that cannot be
    // renamed.
    EXPECT_TRUE(dialogs.Inputs().empty());
    EXPECT_EQ(MessageTexts().size(), 5);
}

TEST_F(RenameFixture, FailedRenameSaysSoAndKeepsTheCache)
{
    // The folder itself is never made, just its cache, so the rename on disk fails. The cache must
    // then stay under the old name, or it would no longer match the folder.
    const QString cache = catalogue.CacheFolderOf("C:\\Gone");
    MakeFolder(cache);
    dialogs.AnswerInput(QStringLiteral("Here"));

    EXPECT_EQ(RenameFolderCommand("C:\\Gone", catalogue), QString());

    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].startsWith("The folder \"C:\\Gone\" could not be renamed."))
        << MessageTexts()[0].toStdString();
    EXPECT_TRUE(Exists(cache));
    EXPECT_FALSE(Exists(catalogue.CacheFolderOf("C:\\Here")));
}

// --- Create Folder and history entries ------------------------------------

TEST_F(FolderFixture, CreateFolderMakesTheFolderWithItsParents)
{
    // Parent and name are joined by a single backslash, whether the parent ends in one, as in
    // "C:\", or not, as in "E:\a\b".
    EXPECT_EQ(CreateFolderIn("C:\\", "My New Folder"), "C:\\My New Folder");
    EXPECT_EQ(CreateFolderIn("E:\\a\\b", "c"), "E:\\a\\b\\c");
    EXPECT_EQ(CreateFolderIn("C:\\My New Folder\\", "My New Folder"), "C:\\My New Folder\\My New Folder");
    EXPECT_TRUE(Exists("E:\\a\\b\\c"));
    EXPECT_TRUE(Exists("C:\\My New Folder\\My New Folder"));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(FolderFixture, CreateFolderReportsWhatItCannotDo)
{
    // A file where the parent folder should be: nothing can be made below it, which gives the last
    // case its message.
    WriteFile("C:\\file");
    const struct {
        const char* parent;
        const char* name;
        const char* message;
    } cases[] = {
        {"", "My New Folder", "Choose the folder in which the new folder is to be made, please."},
        {"C:\\", "", "Enter a folder name, please."},
        {"C:\\", "a/b", "A folder name cannot hold \"\\\", \"/\", \":\" or \"..\"."},
        {"F:\\", "My New Folder", "The folder \"F:\\My New Folder\" cannot be made on a read-only drive."},
        {"C:\\file", "x", "The folder \"C:\\file\\x\" could not be made."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateFolderIn(QString::fromLatin1(c.parent), QString::fromLatin1(c.name)), QString()) << c.message;
    // Each case adds one message in table order, and the whole lists are compared, so an extra
    // message fails the test as surely as a missing one.
    QStringList expected;
    for (const auto& c : cases)
        expected.append(QString::fromLatin1(c.message));
    EXPECT_EQ(MessageTexts(), expected);
    EXPECT_FALSE(Exists("F:\\My New Folder"));
}

TEST_F(FolderFixture, MissingHistoryFolderIsReported)
{
    EXPECT_EQ(HistoryBrowseRefusal("C:\\My Daviv Archive Vorna\\Landscapes"), QString());
    EXPECT_EQ(HistoryBrowseRefusal("C:\\"), QString());
    // An empty path is not a missing folder and gives no refusal, unlike a path on a drive that
    // does not exist, such as Q: below.
    EXPECT_EQ(HistoryBrowseRefusal(QString()), QString());
    EXPECT_EQ(HistoryBrowseRefusal("C:\\Gone"), "The folder \"C:\\Gone\" is missing.");
    EXPECT_EQ(HistoryBrowseRefusal("Q:\\Photos"), "The folder \"Q:\\Photos\" is missing.");
}

}  // namespace
