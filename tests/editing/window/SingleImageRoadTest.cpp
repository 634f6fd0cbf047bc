// The road of the commands on the focused picture, with a stand-in dialog that
// leaves a changed picture in the preview: the file written over, the copy's
// free names, where the copy is entered, the refusals and the error path.
#include "EditingFixture.h"

#include "editing/roads/BatchRoad.h"
#include "editing/roads/SingleImageRoad.h"
#include "main/catalogue/CacheFiles.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/foldertree/ShellTree.h"
#include "main/shared/CommandProgressDoor.h"
#include "platform/graphics/Bitmap.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QDir>
#include <stdexcept>

namespace {

// Checks the common path of the commands that edit the focused picture, by calling
// RunSingleImageCommand with a command built here. HalfCommand supplies a ShowDialog function that
// halves the preview and returns a chosen result, so each outcome can be forced without a real
// editing form. mrOk writes over the source, mrSaveTo asks for a folder and writes a copy,
// mrCancel leaves everything alone. The halved width, 40 to 20 or 20 to 10, is how the tests
// recognise what was written and where. Folder dialog answers must be queued before the run.
class SingleImageRoadTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        WritePattern(In("a.bmp"), 40, 30);
        WritePattern(In("b.bmp"), 20, 10);
    }

    void Focus(const QString& name)
    {
        // Select marks the row and the click handler then loads it into the preview, which is what
        // the command works on.
        Select({name});
        form->ThumbListViewClick();
    }

    // A command whose dialog keeps the preview's left half and closes with result.
    SingleImageCommand HalfCommand(int result, const QString& refusal = VideoFilesRefusal, bool selectedOnly = true)
    {
        SingleImageCommand command;
        command.Code = QStringLiteral("_CR");
        command.VideoRefusal = refusal;
        command.RefuseSelectedVideoOnly = selectedOnly;
        // Holds a pointer to the fixture, so the command must not outlive the test.
        command.ShowDialog = [this, result] {
            // Counted on entry, so a test can prove that a refusal came before any dialog.
            ++dialogsShown;
            TBitmap source = PreviewSource(*form);
            EXPECT_EQ(source.PixelFormat(), pf24bit);
            TBitmap half(source.Width() / 2, source.Height());
            half.Canvas().CopyRect(Rect(0, 0, half.Width(), half.Height()), source.Canvas(),
                                   Rect(0, 0, half.Width(), half.Height()));
            // A cancelled dialog leaves the preview as it was, as only an accepted one puts its
            // result there.
            if (result == mrOk || result == mrSaveTo)
                Control<TImage>(*form, "Image1")->Picture.Bitmap() = half;
            return result;
        };
        return command;
    }

    int dialogsShown = 0;
};

// What the road tells the viewer.
struct RoadViewerRecorder : CommandProgressDoor {
    void ShowCommandProgress(const QString& caption) override { told << caption; }
    QStringList told;
};

TEST_F(SingleImageRoadTest, TheViewerFollowsAnOverwriteOnly)
{
    ShowFolder(Folder);
    Focus(QStringLiteral("a.bmp"));
    RoadViewerRecorder recorder;
    // The casts give the list one element type. The order matters: mrOk shrinks a.bmp to 20 x 30,
    // and the mrSaveTo run after it must leave that file alone.
    for (const int result : {int(mrCancel), int(mrOk), int(mrSaveTo)}) {
        // Only this result opens the folder dialog; an answer queued for the others would wait
        // unused.
        if (result == mrSaveTo)
            ChooseFolder(Folder);
        SingleImageCommand command = HalfCommand(result);
        command.Viewer = &recorder;
        RunSingleImageCommand(*form, command);
    }
    // One caption for three runs: cancelling and saving a copy tell the viewer nothing.
    EXPECT_EQ(recorder.told, QStringList{"Processing..."});
    EXPECT_EQ(ReadImage(In("a.bmp")), Pattern(40, 30).copy(0, 0, 20, 30));
}

TEST_F(SingleImageRoadTest, OverwriteWritesThePreviewOverTheFileAndKeepsItSelected)
{
    ShowFolder(Folder);
    Focus(QStringLiteral("a.bmp"));
    RunSingleImageCommand(*form, HalfCommand(mrOk));
    EXPECT_EQ(ReadImage(In("a.bmp")), Pattern(40, 30).copy(0, 0, 20, 30));
    EXPECT_EQ(RowNames(), (QStringList{"a.bmp", "b.bmp"}));
    EXPECT_EQ(SelectedNames(), QStringList{"a.bmp"});
    EXPECT_EQ(form->RowText(form->ItemIndex()), QStringLiteral("a.bmp"));
    // The catalogue's stored width follows the file, 40 to 20, and is kept as text; entry 0 is
    // a.bmp, the first row.
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slImageWidth[0], QStringLiteral("20"));
    // The preview shows the file as written; the box is gone.
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Width(), 20);
    EXPECT_TRUE(Control<TPanel>(*form, "Panel14")->isHidden());
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_F(SingleImageRoadTest, SaveToTakesTheFirstFreeName)
{
    struct Case {
        const char* name;
        QStringList present;
        const char* written;
    };
    // The plain _CR name is tried first, then 1, 2 and so on until one is free. With b_CR and
    // b_CR2 present the gap at 1 is filled; with only b_CR1 present the plain name is still free.
    const Case cases[] = {
        {"a.bmp", {}, "a_CR.bmp"},
        {"a.bmp", {"a_CR.bmp"}, "a_CR1.bmp"},
        {"a.bmp", {"a_CR.bmp", "a_CR1.bmp"}, "a_CR2.bmp"},
        {"b.bmp", {"b_CR1.bmp"}, "b_CR.bmp"},
        {"b.bmp", {"b_CR.bmp", "b_CR2.bmp"}, "b_CR1.bmp"},
    };
    StartUp();
    int round = 0;
    for (const Case& test : cases) {
        // A new folder for each case, so that a copy written in one round does not take a name in
        // the next.
        const QString target = QStringLiteral("C:\\out%1").arg(++round);
        MakeFolder(target);
        for (const QString& present : test.present)
            WritePattern(target + QStringLiteral("\\") + present, 1, 1);
        ShowFolder(Folder);
        Focus(QString::fromLatin1(test.name));
        ChooseFolder(target);
        RunSingleImageCommand(*form, HalfCommand(mrSaveTo));
        QStringList expected = test.present;
        expected << QString::fromLatin1(test.written);
        // Sorted because the folder listing comes back in name order, while the written name was
        // added last.
        expected.sort();
        EXPECT_EQ(FilesIn(target), expected) << test.written;
        const QImage source = Pattern(test.name[0] == 'a' ? 40 : 20, test.name[0] == 'a' ? 30 : 10);
        EXPECT_EQ(ReadImage(target + QStringLiteral("\\") + QString::fromLatin1(test.written)),
                  source.copy(0, 0, source.width() / 2, source.height()))
            << test.written;
        // Another folder: its cache gets the copy, the shown list and selection stay.
        EXPECT_TRUE(ReadBytes(Door(*form).ShownCatalogue().CacheFolderOf(target + QStringLiteral("\\"))
                              + QStringLiteral("slBitMap.phr"))
                        .contains(test.written));
        EXPECT_EQ(RowNames(), (QStringList{"a.bmp", "b.bmp"}));
        EXPECT_EQ(form->RowText(form->ItemIndex()), QString::fromLatin1(test.name));
    }
    // Three of the rounds started from a.bmp, and none may have changed the source.
    EXPECT_EQ(ReadImage(In("a.bmp")), Pattern(40, 30));
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(SingleImageRoadTest, ACopyIntoTheShownFolderIsEnteredFocusedAndSelected)
{
    ShowFolder(Folder);
    Focus(QStringLiteral("b.bmp"));
    ChooseFolder(Folder);
    RunSingleImageCommand(*form, HalfCommand(mrSaveTo));
    EXPECT_EQ(RowNames(), (QStringList{"a.bmp", "b.bmp", "b_CR.bmp"}));
    EXPECT_EQ(form->RowText(form->ItemIndex()), QStringLiteral("b_CR.bmp"));
    EXPECT_TRUE(SelectedNames().contains(QStringLiteral("b_CR.bmp")));
    // The preview shows the copy, 10 wide, while b.bmp on disk keeps its 20 x 10.
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Width(), 10);
    EXPECT_EQ(ReadImage(In("b.bmp")), Pattern(20, 10));
    EXPECT_TRUE(Control<TPanel>(*form, "Panel14")->isHidden());
}

TEST_F(SingleImageRoadTest, CancelAndACancelledFolderDialogWriteNothing)
{
    ShowFolder(Folder);
    Focus(QStringLiteral("a.bmp"));
    // Raw bytes, so that writing the same picture again in another encoding would also show.
    const QByteArray before = ReadBytes(In("a.bmp"));
    RunSingleImageCommand(*form, HalfCommand(mrCancel));
    // Answers the folder dialog of the second run; the first run ends at its own dialog and never
    // asks for a folder.
    dialogs->OnForm([](TForm& f) { f.ModalResult = mrCancel; });
    RunSingleImageCommand(*form, HalfCommand(mrSaveTo));
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(FilesIn(Folder), (QStringList{"a.bmp", "b.bmp"}));
    EXPECT_EQ(ReadBytes(In("a.bmp")), before);
    // Giving up at the folder dialog must still release the folder trees and leave the current
    // folder with its closing backslash.
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
    EXPECT_TRUE(Door(*form).ShownCatalogue().CurrentFolder().endsWith(QLatin1Char('\\')));
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(SingleImageRoadTest, RefusalsShowTheirWordsAndNoDialog)
{
    WriteBytes(In("clip.avi"), MakeAvi(8, 8, {Qt::red}));
    ShowFolder(Folder);
    struct Case {
        const char* what;
        bool selectVideo;
        QString refusal;
        bool selectedOnly;
        QString shown;
    };
    // selectedOnly decides whether an unselected video is refused as a video. If it is not, the
    // command goes on and stops at the empty preview with the other message. With selectedOnly
    // false the focus alone is enough.
    const Case cases[] = {
        {"crop: a focused, selected video", true, VideoFilesRefusal, true, VideoFilesRefusal},
        {"crop: a focused video, not selected, leaves no picture", false, VideoFilesRefusal, true, NoPictureRefusal},
        {"red eye: any focused video", false, VideoFileRefusalShort, false, VideoFileRefusalShort},
    };
    for (const Case& test : cases) {
        Focus(QStringLiteral("clip.avi"));
        if (!test.selectVideo)
            form->SetRowSelected(form->ItemIndex(), false);
        const size_t before = dialogs->Messages().size();
        // mrOk would write over the clip if the dialog were ever reached.
        RunSingleImageCommand(*form, HalfCommand(mrOk, test.refusal, test.selectedOnly));
        ASSERT_EQ(dialogs->Messages().size(), before + 1) << test.what;
        EXPECT_EQ(dialogs->Messages().back().text, test.shown) << test.what;
    }
    EXPECT_EQ(dialogsShown, 0);
}

TEST_F(SingleImageRoadTest, AFolderTakesTheNameAsAFileDoes)
{
    ShowFolder(Folder);
    Focus(QStringLiteral("a.bmp"));
    // Made after the folder was shown, so the name is found taken on the disk and not from the
    // list.
    MakeFolder(In("a_CR.bmp"));
    ChooseFolder(Folder);
    RunSingleImageCommand(*form, HalfCommand(mrSaveTo));
    // The directory a_CR.bmp blocks the plain name, so the copy moves on to 1.
    EXPECT_EQ(ReadImage(In("a_CR1.bmp")), Pattern(40, 30).copy(0, 0, 20, 30));
}

TEST_F(SingleImageRoadTest, ASaveErrorReachesTheCommandWithTheBoxHidden)
{
    const QString gone = QStringLiteral("C:\\gone");
    MakeFolder(gone);
    ShowFolder(Folder);
    Focus(QStringLiteral("a.bmp"));
    // The folder chosen is removed before the copy is written.
    dialogs->OnFormOf<TDirectoryDialogForm>([this, gone](TDirectoryDialogForm& f) {
        f.DirectTree->BrowseTo(gone);
        f.OKButton->click();
        // Removed only after OK, since the dialog needs the folder to exist while it is being
        // chosen.
        ASSERT_TRUE(QDir(Native(gone)).removeRecursively());
    });
    // The road passes the error on to its caller, but first hides the box and unlocks the folder
    // trees, or the window would stay blocked after a failed save.
    EXPECT_ANY_THROW(RunSingleImageCommand(*form, HalfCommand(mrSaveTo)));
    EXPECT_TRUE(Control<TPanel>(*form, "Panel14")->isHidden());
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
    EXPECT_EQ(ReadImage(In("a.bmp")), Pattern(40, 30));
}

}  // namespace
