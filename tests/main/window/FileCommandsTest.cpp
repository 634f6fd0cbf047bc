// The file commands as the window runs them, over a table of temporary drives:
// copy and move with the target's cache, rename, delete to the Trash, the file
// list on the clipboard, dropped files and Open.
#include "FileCommandsFixture.h"

#include "main/catalogue/CacheFiles.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/forms/Dialogs.h"
#include "platform/win/Clipboard.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakeView.h"
#include "tests/support/Files.h"
#include "tests/support/StringLists.h"
#include "tests/support/WindowControls.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

// A file's cell and its width and height texts as the window's thread makes
// them, in the shown catalogue's colours and preferences.
struct MadeAlone {
    // The finished cell as an image, so a test can compare it with `==` against a catalogue's own
    // cell.
    QImage cell;
    // Kept as the texts the lists hold, so they compare directly with `slImageWidth` and
    // `slImageHeight` and need no conversion.
    QString width, height;
};
// Renders one file in a throwaway catalogue, so the result owes nothing to the cells or cache of
// the shown one. Whatever the shown catalogue may draw differently by preference is copied over
// first; a test that changes `Colours` before calling this gets its expected cell in the new
// colours.
MadeAlone MakeAlone(TForm1& form, const QString& path)
{
    FakeView view;
    view.useThumbnails = form.UseThumbnailsChecked();
    Catalogue alone(view);
    // Has to come before `MakeBlankCell`, which paints the cell with `alone.Colours`.
    alone.Colours = Door(form).ShownCatalogue().Colours;
    alone.ExifThumbnail = Door(form).ShownCatalogue().ExifThumbnail;
    TBitmap cell;
    MakeBlankCell(cell, alone.Colours);
    alone.MakeThumbnail(path, cell);
    // Index 0 is the file just rendered: the catalogue is new, so its lists held no entry before
    // it.
    return {cell.ToQImage(), alone.Lists().slImageWidth[0], alone.Lists().slImageHeight[0]};
}

// The target already has a.bmp and a_1.bmp, so the copy of a.bmp has to count on to a_2.bmp, while
// b.bmp is free and keeps its name. The two selected entries must then turn up in the target's
// cache with their own values, although that folder is not shown at any time here.
TEST_F(FileCommandsTest, CopyIntoAnotherFolderTakesFreeNamesAndEntersTheTargetsCache)
{
    MakeFolder(Target);
    WritePicture(Target + "a.bmp", 4, 4, Qt::black);
    WritePicture(Target + "a_1.bmp", 4, 4, Qt::black);
    ShowPictures(Photos, {"a.bmp", "b.bmp", "c.bmp"});
    // Only b.bmp gets the tick. The target's favourites must therefore read 0 then 1, which a copy
    // that lost the value or gave it to the wrong entry would not produce.
    Door(*form).ShownCatalogue().Lists().slFavorites.SetString(1, QStringLiteral("1"));
    Select({"a.bmp", "b.bmp"});
    ChooseFolder(QStringLiteral("C:\\target"));
    form->CopyFileButtonClick();

    EXPECT_EQ(Files(Target), QStringList({"a.bmp", "a_1.bmp", "a_2.bmp", "b.bmp"}));
    EXPECT_EQ(ReadBytes(Target + "a_2.bmp"), ReadBytes(Photos + "a.bmp"));
    // The cache lists the two copies and not the a.bmp and a_1.bmp that were there before: the
    // copy enters what it wrote and does not scan the target for the rest.
    EXPECT_EQ(CacheLines(Target, CacheFiles::BitMap), QStringList({"a_2.bmp", "b.bmp"}));
    EXPECT_EQ(CacheLines(Target, CacheFiles::Favorites), QStringList({"0", "1"}));
    // `ShowPictures` makes picture i 10 + i pixels wide, so a.bmp gives 10 and b.bmp 11. The
    // pictures already in the target are 4 wide, so a value taken from the wrong a.bmp would show.
    EXPECT_EQ(CacheLines(Target, CacheFiles::ImageWidth), QStringList({"10", "11"}));
    // The copies keep the sources' dates.
    const FolderCatalogue& shown = Door(*form).ShownCatalogue().Lists();
    EXPECT_EQ(CacheLines(Target, CacheFiles::FileDateTime),
              QStringList({shown.slFileDateTime[0], shown.slFileDateTime[1]}));
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp", "c.bmp"}));  // the shown list is not reloaded
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// Source and target are the same folder here. A copy has to find a free name beside its source and
// show up in the list, while a move has nothing to do and must neither number the files nor report
// them as failed.
TEST_F(FileCommandsTest, CopyIntoTheShownFolderMakesNumberedCopiesAndMoveThereMovesNothing)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp"});
    Select({"a.bmp"});
    ChooseFolder(QStringLiteral("C:\\photos"));
    form->CopyFileButtonClick();
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "a_1.bmp", "b.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "a_1.bmp", "b.bmp"}));
    EXPECT_FALSE(form->Timer1Enabled()) << "the reload comes from the cache the copy kept in step";

    Select({"a.bmp", "b.bmp"});
    ChooseFolder(QStringLiteral("C:\\photos"));
    form->MoveFileButtonClick();
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "a_1.bmp", "b.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "a_1.bmp", "b.bmp"}));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(FileCommandsTest, MoveTakesOnlyTheEntriesWhoseFilesMoved)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp", "c.bmp"});
    Select({"a.bmp", "b.bmp", "c.bmp"});
    QFile::remove(Native(Photos + "b.bmp"));  // behind the program's back
    // This only sets up the answer for the folder dialog, which the move command opens later, so
    // the target can still be created on the next line. The path ends in a backslash here and has
    // none in the copy tests; both forms must work.
    ChooseFolder(QStringLiteral("C:\\target\\"));
    MakeFolder(Target);
    form->MoveFileButtonClick();

    EXPECT_EQ(Files(Target), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_TRUE(Files(Photos).isEmpty());
    // The row of b.bmp stays although its file is gone. A move drops an entry because its file
    // arrived at the target, not because it is missing from the source. Delete decides this the
    // other way round.
    EXPECT_EQ(Rows(), QStringList({"b.bmp"}));
    EXPECT_EQ(CacheLines(Photos, CacheFiles::BitMap), QStringList({"b.bmp"}));
    EXPECT_EQ(CacheLines(Target, CacheFiles::BitMap), QStringList({"a.bmp", "c.bmp"}));
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].startsWith("These files were not moved:\rCannot move \"C:\\photos\\b.bmp\""))
        << MessageTexts()[0].toStdString();
}

// A target that cannot be written: a folder path under a plain file, or a
// drive letter that names no drive.
class UnwritableTargetTest : public FileCommandsTest, public ::testing::WithParamInterface<const char*> {};

// Runs both commands against a target that cannot take files and checks after each that the
// folder, the rows, the cache and the window's state are as before. The danger is in the move: an
// entry or source given up before its copy has landed would be lost.
TEST_P(UnwritableTargetTest, MoveKeepsEverySourceAndEntryAndCopyWritesNothing)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp"});
    // This plain file is what makes the first parameter unusable: C:\note.txt\sub would need a
    // folder where a file stands. For the drive letter Q: it has no effect.
    WriteBytes(QStringLiteral("C:\\note.txt"), "plain");
    // The raw bytes are kept rather than the parsed lines, so that even a rewrite that changed the
    // order or layout of the cache would be noticed.
    const QByteArray cacheBefore = ReadBytes(Door(*form).ShownCatalogue().CacheFolderOf(Photos) + CacheFiles::BitMap);
    // Move comes first, so message 0 below is about the move and message 1 about the copy. The
    // copy can run over the same two files only because the move left them in place.
    for (bool move : {true, false}) {
        Select({"a.bmp", "b.bmp"});
        ChooseFolder(QString::fromLatin1(GetParam()));
        move ? form->MoveFileButtonClick() : form->CopyFileButtonClick();
        EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "b.bmp"}));
        EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp"}));
        EXPECT_EQ(ReadBytes(Door(*form).ShownCatalogue().CacheFolderOf(Photos) + CacheFiles::BitMap), cacheBefore);
        EXPECT_FALSE(Control<TPanel>(*form, "Panel14")->isVisible());
        EXPECT_FALSE(Door(*form).FolderTreesLocked());
    }
    ASSERT_EQ(MessageTexts().size(), 2);  // once for each command
    EXPECT_TRUE(MessageTexts()[0].startsWith("These files were not moved:\r")) << MessageTexts()[0].toStdString();
    // One return follows the heading and one stands between the two files, so two returns mean one
    // line for each file that failed.
    EXPECT_EQ(MessageTexts()[0].count('\r'), 2);
    EXPECT_TRUE(MessageTexts()[1].startsWith("These files were not copied:\r"));
}

// The name generator is needed because GoogleTest accepts just letters, digits and underscores in
// a test's name, and these paths hold colons and backslashes.
INSTANTIATE_TEST_SUITE_P(Targets, UnwritableTargetTest, ::testing::Values("C:\\note.txt\\sub", "Q:\\photos"),
                         [](const auto& info) { return CaseName(QString::fromLatin1(info.param)); });

struct RenameCase {
    const char* title;
    QStringList files;
    QStringList selected;
    // The state of the dialog's check box. Unticked, the first file gets the bare name and numbers
    // start with the second: Image, Image_1. Ticked, the first file is numbered as well: Image_1,
    // Image_2.
    bool numbered;
    // Compared with the folder, the rows and the sorted cache, so it must be written in an order
    // that suits all three. Upper-case Image before lower-case y does so whether or not the sort
    // minds case.
    QStringList expectedFiles;
};

// GoogleTest finds this by argument lookup and prints the title when a case fails; without it the
// parameter would be shown as raw bytes.
void PrintTo(const RenameCase& rename, std::ostream* out) { *out << rename.title; }

class RenameTest : public FileCommandsTest, public ::testing::WithParamInterface<RenameCase> {};

// Each case fills in the name dialog and compares the files, the rows and the cache with one
// expected list. In the case "to its own name" Image.bmp is renamed to Image and ends as
// Image_1.bmp: the name a file already has counts as taken.
TEST_P(RenameTest, RenamesTheSelectedFilesInListAndCache)
{
    const RenameCase& c = GetParam();
    ShowPictures(Photos, c.files);
    Select(c.selected);
    // The handler holds the case by reference, which works because the dialog opens and closes
    // inside `RenameButtonClick`, while `c` is still alive.
    dialogs->OnFormOf<TFileNameForm>([&](TFileNameForm& f) {
        f.Edit1->setText(QStringLiteral("Image"));
        f.CheckBox1->setChecked(c.numbered);
        f.OKButton->click();
    });
    form->RenameButtonClick();
    EXPECT_EQ(Files(Photos), c.expectedFiles) << c.title;
    EXPECT_EQ(Rows(), c.expectedFiles) << c.title;
    QStringList cached = CacheLines(Photos, CacheFiles::BitMap);  // in the order before the sort
    cached.sort();
    EXPECT_EQ(cached, c.expectedFiles) << c.title;
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(
        RenameCase{
            "plain", {"x.bmp", "y.bmp", "z.bmp"}, {"x.bmp", "z.bmp"}, false, {"Image.bmp", "Image_1.bmp", "y.bmp"}},
        RenameCase{"numbered", {"x.bmp", "y.bmp"}, {"x.bmp", "y.bmp"}, true, {"Image_1.bmp", "Image_2.bmp"}},
        RenameCase{"to its own name", {"Image.bmp", "y.bmp"}, {"Image.bmp"}, false, {"Image_1.bmp", "y.bmp"}}),
    TitleName());

// The names are handed out by place in the selection: a.bmp becomes Image, b.bmp would be Image_1
// and c.bmp becomes Image_2. When b.bmp cannot be renamed, its number stays unused and is not
// passed on to c.bmp.
TEST_F(FileCommandsTest, RenameOfAFileRemovedMeanwhileKeepsItsNameAndTheOthersGoOn)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp", "c.bmp"});
    Select({"a.bmp", "b.bmp", "c.bmp"});
    QFile::remove(Native(Photos + "b.bmp"));
    dialogs->OnFormOf<TFileNameForm>([](TFileNameForm& f) {
        f.Edit1->setText(QStringLiteral("Image"));
        f.OKButton->click();
    });
    form->RenameButtonClick();
    EXPECT_EQ(Files(Photos), QStringList({"Image.bmp", "Image_2.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"b.bmp", "Image.bmp", "Image_2.bmp"}));  // the name sort ignores case
    // The cache keeps the order the entries had before the renaming, a, b, c, each under its
    // present name. The rows above are sorted anew, so the two lists differ.
    EXPECT_EQ(CacheLines(Photos, CacheFiles::BitMap), QStringList({"Image.bmp", "b.bmp", "Image_2.bmp"}));
    // The selection belongs to the entries and not to their names or places, so all three stay
    // selected after two were renamed and the rows moved.
    EXPECT_EQ(SelectedRows(), QStringList({"b.bmp", "Image.bmp", "Image_2.bmp"}));
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].startsWith("These files keep their names:\rCannot move \"C:\\photos\\b.bmp\""));
}

// Focus and selection are set apart on purpose: c.bmp has the focus and b.bmp the selection. The
// question, the file in the Trash and the entry removed must all be those of b.bmp.
TEST_F(FileCommandsTest, DeleteRecyclesTheSelectedRowNotTheFocusedOne)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp", "c.bmp"});
    Select({"b.bmp"});
    form->SetItemIndex(2);
    // Setting the item index may select the row along with focusing it, so the selection of row 2
    // is taken back; the assertion after it makes sure that b.bmp alone is left.
    form->SetRowSelected(2, false);
    ASSERT_EQ(SelectedRows(), QStringList({"b.bmp"}));
    dialogs->AnswerMessage(IDYES);
    form->DeleteButtonClick();

    EXPECT_EQ(MessageTexts(), QStringList({"Are you sure you want to move \"b.bmp\" to the Trash?"}));
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_EQ(CacheLines(Photos, CacheFiles::BitMap), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_EQ(QDir(Trash("files")).entryList(QDir::Files), QStringList({"b.bmp"}));
    // Beside the file itself the Trash keeps a record, named after it with .trashinfo added, whose
    // Path entry holds the original place percent-encoded. It is decoded before it is compared
    // with the native path. A file manager needs this record to restore the file.
    QSettings record(Trash("info/b.bmp.trashinfo"), QSettings::IniFormat);
    EXPECT_EQ(QUrl::fromPercentEncoding(record.value("Trash Info/Path").toByteArray()), Native(Photos + "b.bmp"));

    // Declined: nothing changes.
    Select({"a.bmp", "c.bmp"});
    dialogs->AnswerMessage(IDNO);
    form->DeleteButtonClick();
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "c.bmp"}));
}

// The entry to be dropped is found from what is on disk after the attempt, not from whether the
// command succeeded. The command as a whole fails here, yet b.bmp must leave the rows and the
// cache because its file no longer exists, and a.bmp must keep its place.
TEST_F(FileCommandsTest, DeleteTakesExactlyTheEntriesWhoseFilesAreGone)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp", "c.bmp"});
    Select({"a.bmp", "b.bmp"});
    QFile::remove(Native(Photos + "b.bmp"));  // behind the program's back
    dialogs->AnswerMessage(IDYES);
    form->DeleteButtonClick();
    // The Trash takes all or nothing: a comes back, b is gone anyway.
    ASSERT_EQ(MessageTexts().size(), 2);
    EXPECT_TRUE(MessageTexts()[1].startsWith("Cannot move \"C:\\photos\\b.bmp\" to the Trash"));
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_EQ(CacheLines(Photos, CacheFiles::BitMap), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_TRUE(QDir(Trash("files")).isEmpty());
}

// Four commands are tried in a folder the window regards as read-only. Each must give up before it
// opens a dialog or shows a message, so no answers are prepared here, and the empty lists of forms
// and messages are the proof.
TEST_F(FileCommandsTest, ReadOnlyFolderRefusesDeleteRenameMoveAndPaste)
{
    ShowPictures(QStringLiteral("E:\\cd\\"), {"a.bmp"});
    ASSERT_TRUE(Door(*form).ShownFolderReadOnly());
    Select({"a.bmp"});
    // Without a file list on the clipboard the paste would have nothing to do, and its silence
    // would say nothing about the read-only folder. The closing null character ends the name in
    // the list.
    Win::CopyFilesToClipboard(Photos + "x.bmp" + QChar(0));
    form->DeleteButtonClick();
    form->RenameButtonClick();
    form->MoveFileButtonClick();
    form->ToolButton60Click();
    EXPECT_TRUE(dialogs->Forms().empty());
    EXPECT_TRUE(dialogs->Messages().empty());
    EXPECT_EQ(Files(QStringLiteral("E:\\cd\\")), QStringList({"a.bmp"}));
}

// Follows a file list from one folder through the clipboard into another, twice. The pasted names
// are numbered in a different way from those of the copy command: a taken a.bmp becomes
// a_Copy1.bmp here and would become a_1.bmp there.
TEST_F(FileCommandsTest, CopyFilesThenPasteInAnotherFolder)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp", "c.bmp"});
    Select({"a.bmp", "c.bmp"});
    form->ToolButton63Click();
    const QByteArray block = QGuiApplication::clipboard()->mimeData()->data(Win::FileListFormat);
    // The header is 20 bytes, 0x14 and 19 zeros, and its first byte equals its length. Each path
    // has 15 characters and a null, so two make 32 bytes, and two more nulls end the list: 34. The
    // lengths are given because a `QByteArray` made from a plain literal would stop at the first
    // null.
    EXPECT_EQ(block,
              QByteArray("\x14", 1) + QByteArray(19, '\0')
                  + QByteArray("C:\\photos\\a.bmp\0C:\\photos\\c.bmp\0\0\0", 34));
    EXPECT_TRUE(form->findChild<QToolButton*>("ToolButton60")->isEnabled());

    ShowPictures(Target, {"a.bmp"});
    form->ToolButton60Click();
    EXPECT_EQ(Files(Target), QStringList({"a.bmp", "a_Copy1.bmp", "c.bmp"}));
    EXPECT_EQ(ReadBytes(Target + "a_Copy1.bmp"), ReadBytes(Photos + "a.bmp"));
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "a_Copy1.bmp", "c.bmp"}));
    EXPECT_EQ(CacheLines(Target, CacheFiles::BitMap), QStringList({"a.bmp", "a_Copy1.bmp", "c.bmp"}));
    // The rows named like the source files are selected.
    EXPECT_EQ(SelectedRows(), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());

    // The same list again, now with every plain name taken: a.bmp goes on to a_Copy2.bmp, and
    // c.bmp, which was free the first time, gets c_Copy1.bmp.
    form->ToolButton60Click();
    EXPECT_EQ(Files(Target), QStringList({"a.bmp", "a_Copy1.bmp", "a_Copy2.bmp", "c.bmp", "c_Copy1.bmp"}));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// A clipboard list without pictures must leave the folder and the selection alone and still give
// the commands back. The paste button goes by what the clipboard holds: a file list enables it
// even if nothing in it can be shown, and plain text disables it.
TEST_F(FileCommandsTest, AListOfTextFilesPastesNothing)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp"});
    WriteBytes(QStringLiteral("C:\\notes.txt"), "text");
    Win::CopyFilesToClipboard(QStringLiteral("C:\\notes.txt") + QChar(0));
    // Set so that a paste which cleared or moved the selection, though it added nothing, would be
    // caught.
    Select({"b.bmp"});
    form->ToolButton60Click();
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "b.bmp"}));
    EXPECT_EQ(SelectedRows(), QStringList({"b.bmp"}));
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
    EXPECT_TRUE(Control<QWidget>(*form, "Panel100")->isEnabled());
    EXPECT_TRUE(MessageTexts().isEmpty());

    Win::SetClipboardText(QStringLiteral("no files"));
    EXPECT_FALSE(form->findChild<QToolButton*>("ToolButton60")->isEnabled());
}

// A source that is told its files were moved may delete them. The window therefore copies and
// answers either with a copy or, when the source permits no copy, with no action at all. The files
// on F: must still be there after both drops.
TEST_F(FileCommandsTest, ADropOfferedAsAMoveCopiesAndNeverReportsAMove)
{
    MakeFolder(QStringLiteral("F:\\stick"));
    WritePicture(QStringLiteral("F:\\stick\\x.bmp"), 9, 9, Qt::red);
    WriteBytes(QStringLiteral("F:\\stick\\readme.txt"), "text");
    ShowPictures(Photos, {"a.bmp"});
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(Native("F:\\stick\\x.bmp")), QUrl::fromLocalFile(Native("F:\\stick\\readme.txt"))});
    // In a Qt scroll area the drag and drop events arrive at the viewport, so they are sent there
    // and not to the list itself.
    QWidget* viewport = Control<TThumbList>(*form, "ThumbListView")->viewport();
    // Dragged with Shift from a file manager that offers both, then from one that offers only a move.
    const std::pair<Qt::DropActions, Qt::DropAction> sources[]
        = {{Qt::CopyAction | Qt::MoveAction, Qt::CopyAction}, {Qt::MoveAction, Qt::IgnoreAction}};
    for (const auto& [offered, reported] : sources) {
        QDragEnterEvent enter(QPoint(5, 5), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        // Checks the set-up: with Shift held the drop really proposes a move. If it proposed a
        // copy, the reported action below would prove nothing.
        ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(viewport, &drop);
        FinishBuild();  // the dropped file's thumbnail
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), reported);
        // Both sources are still in place, the text file too, which is dropped along with the
        // picture but not taken into the folder.
        EXPECT_EQ(Files(QStringLiteral("F:\\stick\\")), QStringList({"readme.txt", "x.bmp"}));
        // Holds after the second drop as well, when the new file is x_Copy1.bmp: the rows selected
        // are those named like the dropped files, not like the copies made of them.
        EXPECT_EQ(SelectedRows(), QStringList({"x.bmp"}));
        EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("x.bmp"));
    }
    // The first drop lands as x.bmp and the second, finding that name taken, as x_Copy1.bmp.
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "x.bmp", "x_Copy1.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "x.bmp", "x_Copy1.bmp"}));
}

// Opens one file in another folder and one in the folder already shown, since the second gives no
// change of folder to trigger the selection. Neither file is the first of its folder, so a window
// that merely chose the first row would fail.
TEST_F(FileCommandsTest, OpenShowsTheFilesFolderWithTheFileSelected)
{
    MakeFolder(QStringLiteral("D:\\other"));
    WritePicture(QStringLiteral("D:\\other\\m.bmp"), 5, 5, Qt::red);
    WritePicture(QStringLiteral("D:\\other\\n.bmp"), 6, 5, Qt::blue);
    ShowPictures(Photos, {"a.bmp", "b.bmp", "c.bmp"});
    for (const QString& file : {QStringLiteral("D:\\other\\n.bmp"), QStringLiteral("C:\\photos\\c.bmp")}) {
        dialogs->OnFormOf<TOpenUserForm>([file](TOpenUserForm& f) {
            OpenUserFileName = file;
            f.ModalResult = mrOk;
        });
        form->ToolButton61Click();
        FinishBuild();
        EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), ExtractFilePath(file));
        ASSERT_GE(form->ItemIndex(), 0);
        EXPECT_EQ(form->RowText(form->ItemIndex()), ExtractFileName(file));
        EXPECT_EQ(SelectedRows(), QStringList({ExtractFileName(file)}));
        EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), ExtractFileName(file));
        if (file.startsWith("D:"))
            ShowFolder(Photos);  // the second file is in the folder shown
    }
}

// Break may not cut a file short, but it must keep later ones from starting. p.bmp is under way
// when the button is pressed, so it lands in the folder, the rows and the cache, and q.bmp and
// r.bmp are not pasted.
TEST_F(FileCommandsTest, BreakStopsAPasteAfterTheFileUnderWay)
{
    MakeFolder(QStringLiteral("C:\\inbox"));
    QStringList files;
    for (const char* name : {"p.bmp", "q.bmp", "r.bmp"}) {
        WritePicture(QStringLiteral("C:\\inbox\\") + QLatin1String(name), 6, 6, Qt::red);
        files << QStringLiteral("C:\\inbox\\") + QLatin1String(name);
    }
    ShowPictures(Photos, {"a.bmp"});
    Win::CopyFilesToClipboard(files.join(QChar(0)) + QChar(0));
    // Break is pressed while the first file is pasted: the messages run after it.
    QTimer::singleShot(0, form.get(), [this] {
        // During the paste the panel is disabled while the Break button still takes a click; at
        // the end of the test the panel must be enabled again.
        EXPECT_FALSE(Control<QWidget>(*form, "Panel100")->isEnabled());
        Control<TButton>(*form, "BreakButton")->click();
    });
    form->ToolButton60Click();
    FinishBuild();
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "p.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "p.bmp"}));
    EXPECT_EQ(CacheLines(Photos, CacheFiles::BitMap), QStringList({"a.bmp", "p.bmp"}));
    EXPECT_TRUE(Control<QWidget>(*form, "Panel100")->isEnabled());
    EXPECT_FALSE(Control<TButton>(*form, "BreakButton")->isVisible());
}

// The exact file at which Break arrives depends on timing, so the test records how many files had
// landed at that moment and works out the expected result from it.
TEST_F(FileCommandsTest, TheWindowAnswersDuringALargePasteAndBreakLeavesWholeFilesOnly)
{
    // Each copy takes a while, as on a slow medium: the window's messages run
    // while one is under way, and Break then stops the paste after it.
    MakeFolder(QStringLiteral("C:\\inbox"));
    QStringList files;
    std::map<QString, QByteArray> bytes;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("big_%1.jpg").arg(i);
        // Four mebibytes of one letter, a different letter for each file, so both a shortened copy
        // and one with another file's content differ from the bytes kept here.
        bytes[name] = QByteArray(4 << 20, char('a' + i));
        WriteBytes(QStringLiteral("C:\\inbox\\") + name, bytes[name]);
        files << QStringLiteral("C:\\inbox\\") + name;
    }
    ShowPictures(Photos, {"a.bmp"});
    Win::CopyFilesToClipboard(files.join(QChar(0)) + QChar(0));
    // A probe on the window's thread: the first time it finds a copy under
    // way in the folder (its temporary file), it presses Break.
    const QString folder = Native(Photos);
    // The value -1 means Break has not been pressed yet. It also makes the probe act once, as the
    // timer keeps firing until it is stopped.
    qsizetype landedAtBreak = -1;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (landedAtBreak >= 0)
            return;
        // Taken once for both questions, whether a temporary file is there and how many files have
        // landed, so that a copy finishing in between cannot make the two answers disagree.
        const QStringList names = AllNamesIn(folder);
        if (std::none_of(names.begin(), names.end(), [](const QString& n) { return n.startsWith(".~pixvale-"); }))
            return;
        landedAtBreak
            = std::count_if(names.begin(), names.end(), [](const QString& n) { return n.startsWith("big_"); });
        Control<TButton>(*form, "BreakButton")->click();
    });
    probe.start();
    {
        // The delay applies for the life of this object, so the block ends it right after the
        // paste and the rest of the test runs at full speed.
        const SlowMedium slow(std::chrono::milliseconds(250));
        form->ToolButton60Click();
    }
    probe.stop();
    FinishBuild();
    ASSERT_GE(landedAtBreak, 0) << "the window's thread never ran during a copy";
    // The file under way when Break came was finished; none after it began.
    QStringList pasted;
    // The bound is inclusive because the file under way is finished too. If one file had landed at
    // Break, i runs over 0 and 1 and the expected files are big_0.jpg and big_1.jpg.
    for (qsizetype i = 0; i <= landedAtBreak; ++i)
        pasted << ExtractFileName(files[int(i)]);
    ASSERT_LT(landedAtBreak, files.size());
    // `AllNamesIn` also returns the temporary names the probe looks for, so this comparison fails
    // if such a file is left behind.
    EXPECT_EQ(AllNamesIn(folder), QStringList{"a.bmp"} + pasted);
    for (const QString& name : pasted)
        EXPECT_TRUE(ReadBytes(Photos + name) == bytes[name]) << name.toStdString();
    EXPECT_EQ(Rows(), QStringList{"a.bmp"} + pasted);
    EXPECT_EQ(CacheLines(Photos, CacheFiles::BitMap), QStringList{"a.bmp"} + pasted);
    EXPECT_TRUE(Control<QWidget>(*form, "Panel100")->isEnabled());
}

// Pastes enough photos for their cells to be made side by side, with an unreadable file and a
// video among them. However the work is shared out, each entry must end up with the cell and the
// sizes of its own file; every photo has its own width and colour, so a swap would show.
TEST_F(FileCommandsTest, PastedFilesEnterInTheirOrderWithTheCellsTheWindowMakesOfThem)
{
    MakeFolder(QStringLiteral("C:\\inbox"));
    QStringList files;
    for (int i = 0; i < 16; ++i) {
        QImage photo(300 + 10 * i, 200, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 22, 200, 220));
        // Two digits with a leading zero keep the order of the names the same as the order of the
        // numbers: shot_09 comes before shot_10, where shot_9 would come after it.
        const QString file = QStringLiteral("C:\\inbox\\shot_%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(photo.save(Native(file), "JPEG", 90));
        files << file;
    }
    WriteBytes(QStringLiteral("C:\\inbox\\bad.jpg"), "no picture");
    WriteBytes(QStringLiteral("C:\\inbox\\clip.avi"), MakeAvi(8, 6, {Qt::blue}));
    files << QStringLiteral("C:\\inbox\\bad.jpg") << QStringLiteral("C:\\inbox\\clip.avi");
    ShowPictures(Photos, {"a.bmp"});
    Win::CopyFilesToClipboard(files.join(QChar(0)) + QChar(0));
    form->ToolButton60Click();
    FinishBuild();

    QStringList names{"a.bmp"};
    for (const QString& file : files)
        names << ExtractFileName(file);
    names.sort();
    EXPECT_EQ(Rows(), names);
    QStringList saved = CacheLines(Photos, CacheFiles::BitMap);
    saved.sort();
    EXPECT_EQ(saved, names);
    // Each entry has the cell and sizes that rendering its file on the window's thread gives.
    const FolderCatalogue& lists = Door(*form).ShownCatalogue().Lists();
    for (int i = 0; i < lists.Count(); ++i) {
        if (lists.slBitMap[i] == QStringLiteral("a.bmp") || lists.slBitMap[i] == QStringLiteral("clip.avi"))
            continue;  // the video's picture comes from the window
        SCOPED_TRACE(lists.slBitMap[i].toStdString());
        const MadeAlone made = MakeAlone(*form, Photos + lists.slBitMap[i]);
        ASSERT_NE(lists.Cell(i), nullptr);
        EXPECT_EQ(lists.Cell(i)->ToQImage(), made.cell);
        EXPECT_EQ(lists.slImageWidth[i], made.width);
        EXPECT_EQ(lists.slImageHeight[i], made.height);
    }
    // The entry is looked up by name because the place in the lists need not follow from the
    // number. Its width comes from the loop above: 300 + 10 * 15 = 450.
    EXPECT_EQ(lists.slImageWidth[Entries(lists.slBitMap).indexOf(QStringLiteral("shot_15.jpg"))],
              QStringLiteral("450"));
    // A file that cannot be decoded still gets an entry. Its width text is 134, the same number as
    // the side of a cell in the cache's strip.
    EXPECT_EQ(lists.slImageWidth[Entries(lists.slBitMap).indexOf(QStringLiteral("bad.jpg"))], QStringLiteral("134"));
    EXPECT_EQ(lists.slImageWidth[Entries(lists.slBitMap).indexOf(QStringLiteral("clip.avi"))], QStringLiteral("8"));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// A paste from a folder with a cache can take the finished cells from there. To tell a reused cell
// from a decoded one, the test paints a mark into the cached cell of shot_0.jpg that its file does
// not have. shot_1.jpg is replaced on disk, so its cached cell must be passed over.
TEST_F(FileCommandsTest, FilesCopiedInTheWindowArePastedWithTheCellsTheirFolderShows)
{
    // Three photos shown (their cells built and cached), then copied with Copy File(s).
    const QString inbox = QStringLiteral("C:\\inbox\\");
    MakeFolder(inbox);
    for (int i = 0; i < 3; ++i) {
        QImage photo(300 + 20 * i, 200, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 100, 200, 220));
        ASSERT_TRUE(photo.save(Native(inbox + QStringLiteral("shot_%1.jpg").arg(i)), "JPEG", 90));
    }
    if (!form)
        StartUp();
    ShowFolder(inbox);
    Select({"shot_0.jpg", "shot_1.jpg", "shot_2.jpg"});
    form->ToolButton63Click();

    // shot_0's cached cell gets a magenta square in its picture: the paste
    // shows the cell its folder shows, not one decoded anew.
    const QString strip = Native(Door(*form).ShownCatalogue().CacheFolderOf(inbox) + CacheFiles::Strip);
    QByteArray bytes = ReadBytes(Door(*form).ShownCatalogue().CacheFolderOf(inbox) + CacheFiles::Strip);
    // The cells stand in the strip in the order of the cache's name list, so the index of the name
    // is also the index of the cell.
    const qsizetype cell = CacheLines(inbox, CacheFiles::BitMap).indexOf(QStringLiteral("shot_0.jpg"));
    ASSERT_GE(cell, 0);
    // A bitmap row is padded to a multiple of four bytes. Three cells of 134 pixels at 3 bytes
    // each take 1206 bytes, and (1206 + 3) / 4 * 4 gives 1208.
    const qsizetype stride = (3 * 134 * 3 + 3) / 4 * 4;
    // Covers pixels 60 to 73 both ways, the middle of a 134-pixel cell, so the mark lies on the
    // picture and is not lost when the frame around it is drawn in other colours.
    const QRect square(60, 60, 14, 14);
    // Pixel data starts 54 bytes into the file and the rows run from the bottom up, so cell row y
    // is stored as row 133 - y. For cell 0, x = 60 and y = 60 the offset is 54 + 73 * 1208 + 180 =
    // 88418. Magenta has equal red and blue, so the byte order of the channels does not matter.
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            bytes.replace(54 + (133 - y) * stride + (cell * 134 + x) * 3, 3, QByteArray("\xff\x00\xff", 3));
    QFile file(strip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // shot_1 changes behind the program's back: its cached cell is stale.
    QImage changed(500, 250, QImage::Format_RGB32);
    changed.fill(Qt::darkGreen);
    ASSERT_TRUE(changed.save(Native(inbox + "shot_1.jpg"), "JPEG", 90));

    // Leaves the source folder before pasting, so its cells have to come from its cache on disk
    // and not from the lists of the shown folder.
    ShowPictures(Target, {"a.bmp"});
    Door(*form).ShownCatalogue().Colours = {RGB(0, 0, 255), RGB(255, 255, 0)};  // cells re-framed in these
    form->ToolButton60Click();
    FinishBuild();  // shot_1's decode
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "shot_0.jpg", "shot_1.jpg", "shot_2.jpg"}));
    EXPECT_TRUE(MessageTexts().isEmpty());

    const FolderCatalogue& lists = Door(*form).ShownCatalogue().Lists();
    // shot_0.jpg and shot_2.jpg keep the sizes they were made with, 300 and 300 + 20 * 2 = 340
    // wide. shot_1.jpg must have the size of the changed file, 500 by 250, and not the cached 320
    // by 200.
    const struct {
        const char* name;
        const char* width;
        const char* height;
        bool marked;
    } expected[] = {
        {"shot_0.jpg", "300", "200", true}, {"shot_1.jpg", "500", "250", false}, {"shot_2.jpg", "340", "200", false}};
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.name);
        const int index = Entries(lists.slBitMap).indexOf(QLatin1String(entry.name));
        ASSERT_GE(index, 0);
        // The expected cell is rendered from the pasted file in the colours now set. For
        // shot_0.jpg the mark is then painted on, so the comparison asks for two things at once:
        // the picture from the cache and the frame in the new colours.
        QImage want = MakeAlone(*form, Target + QLatin1String(entry.name)).cell;
        if (entry.marked) {
            QImage rgb = want.convertToFormat(QImage::Format_RGB32);
            for (int y = square.top(); y <= square.bottom(); ++y)
                for (int x = square.left(); x <= square.right(); ++x)
                    rgb.setPixelColor(x, y, QColor(255, 0, 255));
            // Turned back to the format it came in, because two `QImage` objects of different
            // formats do not compare as equal.
            want = rgb.convertToFormat(want.format());
        }
        ASSERT_NE(lists.Cell(index), nullptr);
        EXPECT_EQ(lists.Cell(index)->ToQImage(), want);
        EXPECT_EQ(lists.slImageWidth[index], QLatin1String(entry.width));
        EXPECT_EQ(lists.slImageHeight[index], QLatin1String(entry.height));
    }
}

// Photos that Pixvale has never shown, copied in a file manager: the clipboard
// holds their addresses. With no workers every cell is left to the build that
// follows the paste, one file per step.
class ForeignPasteTest : public FileCommandsTest {
protected:
    const QString inbox = QStringLiteral("C:\\inbox\\");
    // Filled in the order of the clipboard's addresses, which is also the order in which the tests
    // expect the files to be entered and selected.
    QStringList pasted;  // the photos' names

    void CopyPhotosInAFileManager(int count)
    {
        MakeFolder(inbox);
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            QImage photo(320 + 16 * i, 240, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(i * 50, 200, 220));
            const QString name = QStringLiteral("shot_%1.jpg").arg(i);
            ASSERT_TRUE(photo.save(Native(inbox + name), "JPEG", 90));
            pasted << name;
            urls << QUrl::fromLocalFile(Native(inbox + name));
        }
        auto* data = new QMimeData;
        // Sets addresses alone and not the program's own file list format, so the paste has to
        // work from what another program would offer.
        data->setUrls(urls);
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
    }

    // Returns as soon as the paste command does and leaves the build pending, so each test can
    // drive it by calling `Timer1Timer` itself. b.bmp is selected first so that the later change
    // of selection to the pasted files can be seen.
    void PasteWithoutWorkers()
    {
        ShowPictures(Photos, {"a.bmp", "b.bmp"});
        Select({"b.bmp"});
        // Set after `ShowPictures`, whose own build is finished by then, and before the paste,
        // which must find no workers for its cells.
        Door(*form).ShownCatalogue().ThumbWorkers = 0;
        form->ToolButton60Click();
    }
};

// Walks through a paste whose cells are made later: first the copies without entries, then the
// refused commands, then one entry for each timer step, and last the saved cache. Until an entry
// is made, its file is in the folder but in neither the rows nor the cache.
TEST_F(ForeignPasteTest, ThePasteEndsWithItsCopiesAndABuildEntersTheFilesAsTheirCellsCome)
{
    CopyPhotosInAFileManager(4);
    PasteWithoutWorkers();

    // The copies are done and the commands free; the rows and the cache are as before.
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "b.bmp"}) + pasted);
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp"}));
    EXPECT_EQ(CacheLines(Photos, CacheFiles::BitMap), QStringList({"a.bmp", "b.bmp"}));
    EXPECT_TRUE(form->Timer1Enabled());
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
    EXPECT_TRUE(Control<QWidget>(*form, "Panel100")->isEnabled());

    // The commands that change entries wait for the build, with the message of any build.
    const std::function<void()> changes[] = {
        [this] { form->ToolButton60Click(); },
        [this] { form->DropFileTarget1Drop({inbox + "shot_0.jpg"}); },
    };
    for (const auto& change : changes)
        change();
    EXPECT_EQ(MessageTexts(), QStringList(2, "Thumbnails are being built. Please wait until they are done."));
    // The refusal comes before any copying: a paste that had gone ahead would have left _Copy1
    // files here.
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "b.bmp"}) + pasted);

    // Each step enters the next file, in the order they landed, with the gauge.
    for (int i = 0; i < pasted.size(); ++i) {
        // The step is called directly and the event loop does not run, so exactly one file is
        // entered between the checks.
        Door(*form).ShownCatalogue().Timer1Timer();
        EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp"}) + pasted.mid(0, i + 1));
        EXPECT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Loading: %1 file(s)").arg(i + 1));
        EXPECT_TRUE(Control<QProgressBar>(*form, "ProgressBar")->isVisibleTo(form.get()));
        EXPECT_EQ(Control<QProgressBar>(*form, "ProgressBar")->maximum(), pasted.size());
    }
    // Four files took four steps; it needs this further one to find nothing left, stop the timer,
    // hide the gauge and set the selection.
    Door(*form).ShownCatalogue().Timer1Timer();  // the build's end
    EXPECT_FALSE(form->Timer1Enabled());
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisibleTo(form.get()));
    EXPECT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Selected 4 file(s)"));

    // The pasted files are selected, the first focused and previewed.
    EXPECT_EQ(SelectedRows(), pasted);
    EXPECT_EQ(form->RowText(form->ItemIndex()), pasted[0]);
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), pasted[0]);

    // The cache holds every file with the cell shown and its sizes.
    EXPECT_TRUE(Door(*form).ShownCatalogue().CacheIsCurrent(Photos));
    FakeView view;
    view.useThumbnails = form->UseThumbnailsChecked();
    // A second catalogue reads the cache back from disk, so what is checked is the saved state and
    // not the lists in memory. It needs the shown catalogue's cache folder to find the files.
    Catalogue saved(view);
    saved.ThumbCacheFolder = Door(*form).ShownCatalogue().ThumbCacheFolder;
    saved.Colours = Door(*form).ShownCatalogue().Colours;
    ASSERT_TRUE(saved.LoadCatalogue(Door(*form).ShownCatalogue().CacheFolderOf(Photos)));
    ASSERT_EQ(Entries(saved.Lists().slBitMap), QStringList({"a.bmp", "b.bmp"}) + pasted);
    const FolderCatalogue& shown = Door(*form).ShownCatalogue().Lists();
    // Starts at 2 to pass over a.bmp and b.bmp, which were there before the paste.
    for (int i = 2; i < saved.Count(); ++i) {
        const QString name = saved.Lists().slBitMap[i];
        SCOPED_TRACE(name.toStdString());
        const QImage photo(Native(Photos + name));
        EXPECT_EQ(saved.Lists().slImageWidth[i], QString::number(photo.width()));
        EXPECT_EQ(saved.Lists().slImageHeight[i], QString::number(photo.height()));
        EXPECT_EQ(saved.Lists().slFileSize[i], FileSizeText(QFileInfo(Native(Photos + name)).size()));
        const QImage made = MakeAlone(*form, Photos + name).cell;
        ASSERT_NE(shown.Cell(i), nullptr);
        EXPECT_EQ(shown.Cell(i)->ToQImage(), made);
        EXPECT_EQ(saved.Lists().Cell(i)->ToQImage(), made);
    }
}

// The folder is left after one of three pasted files was entered. The unfinished list must not
// reach the photos' cache, nor the other folder's, and the files not yet entered must be found
// again on the next visit.
TEST_F(ForeignPasteTest, AFolderChangeDuringTheBuildLeavesAWholeCacheAndTheNextVisitFindsTheFiles)
{
    CopyPhotosInAFileManager(3);
    const QString other = QStringLiteral("C:\\other\\");
    MakeFolder(other);
    WritePicture(other + "o.bmp", 7, 7, Qt::green);
    PasteWithoutWorkers();
    Door(*form).ShownCatalogue().Timer1Timer();
    ASSERT_EQ(Rows(), QStringList({"a.bmp", "b.bmp", "shot_0.jpg"}));

    ShowFolder(other);
    EXPECT_EQ(Rows(), QStringList({"o.bmp"}));
    EXPECT_EQ(CacheLines(other, CacheFiles::BitMap), QStringList({"o.bmp"}));
    // The photos' cache is the one saved before the paste, whole.
    FakeView view;
    Catalogue saved(view);
    saved.ThumbCacheFolder = Door(*form).ShownCatalogue().ThumbCacheFolder;
    ASSERT_TRUE(saved.LoadCatalogue(Door(*form).ShownCatalogue().CacheFolderOf(Photos)));
    EXPECT_EQ(Entries(saved.Lists().slBitMap), QStringList({"a.bmp", "b.bmp"}));
    // The folder now holds three files the saved cache does not list. It has to count as outdated,
    // or the next visit would show it as it is and miss them.
    EXPECT_FALSE(saved.CacheIsCurrent(Photos));

    ShowFolder(Photos);
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp"}) + pasted);
    QStringList cached = CacheLines(Photos, CacheFiles::BitMap);
    cached.sort();
    EXPECT_EQ(cached, QStringList({"a.bmp", "b.bmp"}) + pasted);
    EXPECT_TRUE(Door(*form).ShownCatalogue().CacheIsCurrent(Photos));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// Saves the same selection twice, first to another folder and then to the one shown. Two of the
// four files cannot be read; they are skipped and named together in a single message for each
// command, while the two pictures are still written and entered in the cache.
TEST_F(FileCommandsTest, SaveAsWritesTheSelectionAndNamesTheSkippedFilesOnce)
{
    MakeFolder(Target);
    WriteBytes(Photos + "bad.jpg", "no picture");
    WriteBytes(Photos + "v.avi", "no video");
    ShowPictures(Photos, {"a.bmp", "b.bmp"});
    ASSERT_EQ(Rows(), QStringList({"a.bmp", "b.bmp", "bad.jpg", "v.avi"}));
    const QColor colourA = QImage(Native(Photos + "a.bmp")).pixelColor(0, 0);
    for (const QString& folder : {QStringLiteral("C:\\target"), QStringLiteral("C:\\photos")}) {
        Select({"a.bmp", "b.bmp", "bad.jpg", "v.avi"});
        dialogs->OnFormOf<TSaveUserForm>([folder](TSaveUserForm& f) {
            ASSERT_TRUE(f.DirectTree2->BrowseTo(folder));
            f.Edit2->setText(QStringLiteral("Image"));
            f.ComboBox2->setCurrentIndex(3);  // "PNG Image (*.png)"
            f.OKButton->click();
        });
        form->ToolButton62Click();
        EXPECT_FALSE(Door(*form).FolderTreesLocked());
        EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
    }
    EXPECT_EQ(Files(Target), QStringList({"Image.png", "Image_1.png"}));
    const QImage saved(Native(Target + "Image.png"));
    EXPECT_EQ(saved.size(), QSize(10, 8));
    // PNG stores colours without loss, so the pixel can be compared exactly.
    EXPECT_EQ(saved.pixelColor(5, 5), colourA);
    EXPECT_EQ(CacheLines(Target, CacheFiles::BitMap), QStringList({"Image.png", "Image_1.png"}));
    EXPECT_EQ(CacheLines(Target, CacheFiles::ImageWidth), QStringList({"10", "11"}));
    // Into the shown folder the entries join the list and its cache.
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp", "bad.jpg", "Image.png", "Image_1.png", "v.avi"}));
    QStringList cached = CacheLines(Photos, CacheFiles::BitMap);
    // The rows are sorted without regard to case, which puts bad.jpg before Image.png. A plain
    // sort would place the upper-case name first and the lists would differ.
    cached.sort(Qt::CaseInsensitive);
    EXPECT_EQ(cached, Rows());
    // After the second pass the selection is still the four source files; the two new entries are
    // not added to it.
    EXPECT_EQ(SelectedRows(), QStringList({"a.bmp", "b.bmp", "bad.jpg", "v.avi"}));
    EXPECT_EQ(
        MessageTexts(),
        QStringList({"These files were not saved:\rbad.jpg\rv.avi", "These files were not saved:\rbad.jpg\rv.avi"}));
}

// The files of a native folder, hidden ones too.
QStringList FilesAndHidden(const QString& nativeFolder)
{
    // Hidden files are asked for as well, since a name beginning with a dot would otherwise be
    // written without the tests seeing it.
    return QDir(nativeFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Types the text into the field key by key, as a keyboard of any layout does.
void TypeInto(QLineEdit* edit, const QString& text)
{
    // The events carry the text and no key code, so the field cannot depend on a layout. One event
    // is sent per UTF-16 unit, which suits the texts used here; a character made of two units
    // would arrive in halves.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

TEST_F(FileCommandsTest, RenameAndSaveAsRefuseNamesThatLeaveTheFolderOrHideTheFile)
{
    // Texts that reach a name field past its key filter (a middle-click
    // paste, a text the program put there) are checked when they are taken.
    const QString climbing = QStringLiteral("A file name cannot hold \"\\\", \"/\", \":\" or \"..\".");
    const QString empty = QStringLiteral("Enter a file name, please.");
    const QString hidden = QStringLiteral("A file name cannot begin with \".\": the file would be hidden.");
    struct Case {
        QString text;
        QString message;
    };
    // Some texts break more than one rule, and the message shows which is tested first: ".." also
    // begins with a dot but gets the message about separators. A single space counts as empty, and
    // a line break is refused like a separator.
    const Case cases[]
        = {{"../x", climbing}, {"a/b", climbing}, {"..", climbing}, {"a\\b", climbing},        {"c:d", climbing},
           {"", empty},        {" ", empty},      {".x", hidden},   {"two\r\nlines", climbing}};
    MakeFolder(Target);
    ShowPictures(Photos, {"a.bmp"});
    const QByteArray original = ReadBytes(Photos + "a.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The messages add up over all cases, so the number so far is kept and only the two new
        // ones, one from each command, are compared.
        const int seen = int(MessageTexts().size());
        Select({"a.bmp"});
        dialogs->OnFormOf<TFileNameForm>([&](TFileNameForm& f) {
            f.Edit1->setText(c.text);
            f.OKButton->click();
        });
        form->RenameButtonClick();
        Select({"a.bmp"});
        dialogs->OnFormOf<TSaveUserForm>([&](TSaveUserForm& f) {
            ASSERT_TRUE(f.DirectTree2->BrowseTo(QStringLiteral("C:\\target")));
            f.Edit2->setText(c.text);
            f.OKButton->click();
        });
        form->ToolButton62Click();
        EXPECT_EQ(MessageTexts().mid(seen), QStringList({c.message, c.message}));
        EXPECT_EQ(FilesAndHidden(Native(Photos)), QStringList({"a.bmp"}));
        EXPECT_EQ(ReadBytes(Photos + "a.bmp"), original);
        EXPECT_EQ(Rows(), QStringList({"a.bmp"}));
        EXPECT_TRUE(FilesAndHidden(Native(Target)).isEmpty());
        // Looks one level up from both folders, where "../x" would have ended, with the extensions
        // a rename or a save might give it.
        for (const char* outside : {"x.bmp", "x.jpg", "Image.jpg"})
            EXPECT_FALSE(QFile::exists(Native(QStringLiteral("C:\\") + QLatin1String(outside)))) << outside;
        EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
    }

    // Pasted with Ctrl+V the separators are dropped; typed names in any
    // script are kept whole.
    Select({"a.bmp"});
    QGuiApplication::clipboard()->setText(QStringLiteral("../Köln Café"));
    dialogs->OnFormOf<TFileNameForm>([](TFileNameForm& f) {
        f.Edit1->clear();
        QTest::keyClick(f.Edit1, Qt::Key_V, Qt::ControlModifier);
        // Both the dots and the slash are gone and the accented letters are kept, so what remains
        // is a valid name and the rename goes through.
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("Köln Café"));
        f.OKButton->click();
    });
    form->RenameButtonClick();
    EXPECT_EQ(Files(Photos), QStringList({"Köln Café.bmp"}));
    EXPECT_EQ(ReadBytes(Photos + "Köln Café.bmp"), original);
    Select({"Köln Café.bmp"});
    dialogs->OnFormOf<TSaveUserForm>([](TSaveUserForm& f) {
        ASSERT_TRUE(f.DirectTree2->BrowseTo(QStringLiteral("C:\\target")));
        f.Edit2->clear();
        TypeInto(f.Edit2, QStringLiteral("Zoë 東京 Ωμέγα/.."));
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("Zoë 東京 Ωμέγα"));
        f.ComboBox2->setCurrentIndex(0);  // "Windows Bitmap (*.bmp)"
        f.OKButton->click();
    });
    form->ToolButton62Click();
    EXPECT_EQ(Files(Target), QStringList({"Zoë 東京 Ωμέγα.bmp"}));
}

// The write fails after the dialog has been accepted, when the command has already locked the
// folder trees and put up its gauge. All of that must be undone on the way out, and the selection
// and preview must be as they were before.
TEST_F(FileCommandsTest, AFailedSaveAsGivesBackTheGaugeTheSelectionAndThePreview)
{
    MakeFolder(Target);
    ShowPictures(Photos, {"a.bmp", "b.bmp"});
    Select({"a.bmp", "b.bmp"});
    dialogs->OnFormOf<TSaveUserForm>([this](TSaveUserForm& f) {
        ASSERT_TRUE(f.DirectTree2->BrowseTo(QStringLiteral("C:\\target")));
        f.Edit2->setText(QStringLiteral("Image"));
        f.OKButton->click();
        // The folder goes away before the pictures are written.
        ASSERT_TRUE(QDir(Native(Target)).removeRecursively());
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton62Click")));
    ASSERT_EQ(dialogs->Messages().size(), 1u) << "the write's error, once";
    EXPECT_FALSE(QDir(Native(Target)).exists());
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisibleTo(form.get()));
    EXPECT_EQ(Control<QProgressBar>(*form, "ProgressBar")->value(), 0);
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
    EXPECT_EQ(SelectedRows(), QStringList({"a.bmp", "b.bmp"}));
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("a.bmp"));
}

}  // namespace

namespace {

// The names of a native folder as the file system holds them, sorted.
std::vector<QByteArray> NativeNamesIn(const QString& nativeFolder)
{
    // Reads the directory through the C library and keeps the raw bytes. Going through `QString`
    // would blur names that are not valid UTF-8, the very ones the next test has to tell apart.
    std::vector<QByteArray> names;
    // If the folder cannot be opened the pointer is null: the loop below then ends at once, the
    // result is empty, and `unique_ptr` does not call `closedir`.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(nativeFolder).constData()), &::closedir);
    while (const dirent* entry = dir ? ::readdir(dir.get()) : nullptr)
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Runs listing, cells, ticks, delete and rename over names that differ on disk but could look
// alike as text. Each picture has its own colour, so the cell of a row tells which file was really
// read.
TEST_F(FileCommandsTest, NamesOnDiskThatNoTextShowsAsTheyAreReachTheirOwnFiles)
{
    // Each picture of its own colour, written under bytes a drive path cannot
    // hold as they are, or that are not UTF-8 at all.
    struct Picture {
        QByteArray native;
        QColor colour;
    };
    const Picture pictures[] = {
        {"line\nbreak.bmp", Qt::red}, {"back\\slash.bmp", Qt::green},
        {"tab\t.bmp", Qt::blue},      {"a\xef\xbf\xbd.bmp", Qt::yellow},  // the replacement character, in UTF-8
        {"a\xff.bmp", Qt::cyan},                                          // not UTF-8: would decode to the name above
        {"a\xfe.bmp", Qt::magenta},
    };
    MakeFolder(Photos);
    const QByteArray folder = QFile::encodeName(Native(Photos)) + '/';
    // A guard and not a last line, so the files are also removed when an assertion leaves the test
    // early. Files renamed or deleted by then make `unlink` fail, which does no harm and is not
    // checked.
    const auto removeUnlisted = qScopeGuard([&] {
        // Beyond what the temporary folder can remove.
        for (const Picture& p : pictures)
            ::unlink((folder + p.native).constData());
    });
    // The program's paths cannot express these names, so each picture is first written under a
    // plain name and then renamed with its exact bytes through the system call.
    for (const Picture& p : pictures) {
        WritePicture(Photos + "src.bmp", 40, 30, p.colour);
        ASSERT_EQ(::rename((folder + "src.bmp").constData(), (folder + p.native).constData()), 0);
    }
    // Read before the window starts, as the measure for the end: apart from the file deleted and
    // the one renamed, every name must still be there byte for byte, those not listed included.
    const std::vector<QByteArray> all = NativeNamesIn(Native(Photos));
    StartUp();
    ShowFolder(Photos);

    // The names that cannot be reached exactly are named, once, and not listed.
    EXPECT_EQ(MessageTexts(),
              QStringList({R"(Not listed, as their names are not valid UTF-8 text: "a\xFE.bmp", "a\xFF.bmp")"}));
    const QString lineBreak = ProgramName("line\nbreak.bmp"), backslash = ProgramName("back\\slash.bmp"),
                  tab = ProgramName("tab\t.bmp"), replacement = QStringLiteral("a\uFFFD.bmp");
    EXPECT_EQ(Rows(), QStringList({replacement, backslash, lineBreak, tab}));
    // Each row shows its own picture.
    for (int row = 0; row < form->RowCount(); ++row) {
        // Goes from the text of the row back to the bytes on disk. This must give one of the names
        // written above, or the row could not be traced to a file.
        const QByteArray native = QFile::encodeName(NativeName(form->RowText(row)));
        const auto picture = std::find_if(std::begin(pictures), std::end(pictures),
                                          [&](const Picture& p) { return p.native == native; });
        ASSERT_NE(picture, std::end(pictures)) << row;
        // Pixel 67, 67 is the middle of the 134-pixel cell, which the picture covers whatever the
        // frame around it.
        EXPECT_EQ(Door(*form).ShownCatalogue().Lists().Cell(row)->ToQImage().pixelColor(67, 67), picture->colour)
            << row;
    }

    // A tick on one row is that file's alone, also when the folder is shown again from its cache.
    Select({replacement});
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ickoff2Click")));
    MakeFolder(Target);
    ShowFolder(Target);
    ShowFolder(Photos);
    EXPECT_EQ(MessageTexts().size(), 1);  // said once
    for (int row = 0; row < form->RowCount(); ++row)
        EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slFavorites[row], form->RowText(row) == replacement ? "1" : "0")
            << row;

    // Delete and rename reach exactly the file of their row.
    Select({lineBreak});
    dialogs->AnswerMessage(IDYES);
    form->DeleteButtonClick();
    Select({backslash});
    dialogs->OnFormOf<TFileNameForm>([](TFileNameForm& f) {
        f.Edit1->setText(QStringLiteral("Image"));
        f.OKButton->click();
    });
    form->RenameButtonClick();
    std::vector<QByteArray> expected;
    for (const QByteArray& name : all)
        if (name != "line\nbreak.bmp" && name != "back\\slash.bmp")
            expected.push_back(name);
    expected.push_back("Image.bmp");
    std::sort(expected.begin(), expected.end());
    // Compared as raw bytes, so a rename or delete that reached a file with a similar name would
    // be noticed, even if both names looked the same as text.
    EXPECT_EQ(NativeNamesIn(Native(Photos)), expected);
    EXPECT_EQ(NativeNamesIn(Trash("files")), std::vector<QByteArray>({"line\nbreak.bmp"}));
    EXPECT_EQ(Rows(), QStringList({replacement, "Image.bmp", tab}));
    QStringList cached = CacheLines(Photos, CacheFiles::BitMap);
    // This sort minds case, so Image.bmp comes first here, while among the rows, sorted without
    // regard to case, it stands second.
    cached.sort();
    EXPECT_EQ(cached, QStringList({"Image.bmp", replacement, tab}));
}
