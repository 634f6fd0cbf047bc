// The four flips through the batch road, as a user meets them: the dialog,
// the names of the copies, the pixels of the files written, videos, Break, a
// CD folder and an unreadable file.
#include "EditingFixture.h"

#include "editing/batch/MessageForm.h"
#include "editing/roads/PictureGauge.h"
#include "main/catalogue/CacheFiles.h"
#include "main/shared/CommandProgressDoor.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTransform>

namespace {

// The flips as the user picks them, with what each does to a picture.
struct FlipCase {
    // Passed as text to RunCommand, so it has to match a command the form knows. The tests assert
    // that RunCommand returns true for it.
    const char* handler;
    const char* caption;
    // Stands in the prompt's hint and in the names of copies, between the base name and the
    // counter: "_FV" turns a.bmp into a_FV1.bmp.
    const char* code;
    // A plain function pointer, so the lambdas in the table must capture nothing. It works out the
    // wanted picture with Qt from the pixels before the flip.
    QImage (*expected)(const QImage&);
};

// The tests pick entries by index: 0 vertical, 1 horizontal, 2 left, 3 right. Keep that order when
// adding one. Qt's rotate(90) turns clockwise on an image, so Right is +90 and Left is -90.
const FlipCase Flips[] = {
    {"ToolButton2Click", "Flip Vertically", "_FV", [](const QImage& i) { return i.mirrored(false, true); }},
    {"ToolButton9Click", "Flip Horizontally", "_FH", [](const QImage& i) { return i.mirrored(true, false); }},
    {"ToolButton12Click", "Flip Left", "_FL", [](const QImage& i) { return i.transformed(QTransform().rotate(-90)); }},
    {"ToolButton17Click", "Flip Right", "_FR", [](const QImage& i) { return i.transformed(QTransform().rotate(90)); }},
};

// Prompt must be called before RunCommand, because it only queues an answer for the form that the
// command will open. ExpectRestored comes after the command and holds however the batch ended:
// done, broken off or failed.
class FlipsTest : public EditingFixture {
protected:
    // Presses a button of the next prompt and checks its texts.
    void Prompt(const FlipCase& flip, bool saveTo)
    {
        // The handler runs after Prompt has returned, so it captures the flip and the choice by
        // value. BitBtn2 overwrites the files, BitBtn4 saves copies elsewhere.
        dialogs->OnFormOf<TMessageForm>([flip, saveTo](TMessageForm& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromLatin1(flip.caption));
            EXPECT_EQ(f.Label1->text(),
                      QStringLiteral("Press 'Save To...' for save file with file name 'File Name")
                          + QString::fromLatin1(flip.code) + QStringLiteral("*...'."));
            // Holds for folders where overwriting is allowed. The CD test expects the button off
            // and therefore scripts its own handler instead of calling Prompt.
            EXPECT_TRUE(f.BitBtn2->isEnabled());
            // isVisibleTo asks whether the box would show together with its form, so the answer
            // doesn't depend on the form itself being on screen.
            EXPECT_FALSE(f.GroupBox1->isVisibleTo(&f));
            (saveTo ? f.BitBtn4 : f.BitBtn2)->click();
        });
    }
    void ExpectRestored()
    {
        // isHidden reads the widget's own hidden state. A check with isVisible would also pass if
        // merely a parent were hidden.
        EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
        EXPECT_TRUE(Control<QProgressBar>(*form, "ProgressBar")->isHidden());
        EXPECT_TRUE(Control<QWidget>(*form, "Panel23")->isHidden());  // Break
        // The tag has to read 10 after a batch in either case, also when Break was clicked during
        // it.
        EXPECT_EQ(Control<TButton>(*form, "BreakButton")->Tag, 10);
        EXPECT_TRUE(Control<QWidget>(*form, "Panel100")->isEnabled());
        EXPECT_FALSE(Door(*form).FolderTreesLocked());
    }
};

// What the commands tell the viewer, with the entry focused at the time.
class ViewerRecorder : public CommandProgressDoor {
public:
    // Keeps a reference to the fixture's pointer, not to the window, so it follows whatever form
    // the pointer holds. The pointer has to outlive the recorder.
    explicit ViewerRecorder(const std::unique_ptr<TForm1>& form) : form_(form) {}
    void ShowCommandProgress(const QString& caption) override
    {
        // Reads the focused row at the moment of the call. The recorded line thus proves that the
        // focus had already moved to the picture being worked on when the caption was told.
        told << form_->RowText(form_->ItemIndex()) + QStringLiteral(": ") + caption;
    }
    QStringList told;

private:
    const std::unique_ptr<TForm1>& form_;
};

TEST_F(FlipsTest, TheViewerFollowsEveryPictureTheBatchWorksOn)
{
    MakeFolder(Folder);
    WritePattern(In("a.bmp"), 5, 3);
    WritePattern(In("b.bmp"), 4, 7);
    ViewerRecorder recorder(form);
    viewer = &recorder;
    ShowFolder(Folder);
    Select({"b.bmp", "a.bmp"});
    Prompt(Flips[0], false);
    ASSERT_TRUE(form->RunCommand(QString::fromLatin1(Flips[0].handler)));
    // The batch takes the highest row first, so b.bmp in the second row is told before a.bmp.
    EXPECT_EQ(recorder.told, (QStringList{"b.bmp: Processing...", "a.bmp: Processing..."}));
    EXPECT_EQ(ReadImage(In("a.bmp")), Flips[0].expected(Pattern(5, 3)));
}

TEST_F(FlipsTest, OverwriteChangesEveryPixelAsTheFlipDoes)
{
    MakeFolder(Folder);
    WritePattern(In("a.bmp"), 5, 3);
    WritePattern(In("b.bmp"), 4, 7);
    ShowFolder(Folder);
    // The flips build on each other in the same two files, so the pictures are read again before
    // each pass. The 5 x 3 picture stays 5 x 3 through both mirrorings, becomes 3 x 5 after Flip
    // Left and 5 x 3 again after Flip Right.
    for (const FlipCase& flip : Flips) {
        const QImage a = ReadImage(In("a.bmp"));
        const QImage b = ReadImage(In("b.bmp"));
        Select({"b.bmp", "a.bmp"});
        Prompt(flip, false);
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(flip.handler)));
        EXPECT_EQ(ReadImage(In("a.bmp")), flip.expected(a)) << flip.caption;
        EXPECT_EQ(ReadImage(In("b.bmp")), flip.expected(b)) << flip.caption;
        EXPECT_EQ(RowNames(), (QStringList{"a.bmp", "b.bmp"}));
        EXPECT_EQ(SelectedNames(), (QStringList{"a.bmp", "b.bmp"}));
        // The batch moves the focus from row to row, so it has to be put back on b.bmp, the name
        // given first to Select.
        EXPECT_EQ(form->RowText(form->ItemIndex()), QStringLiteral("b.bmp")) << flip.caption;
        ExpectRestored();
    }
    // The catalogue knows the new sizes (a 5 x 3 picture after two quarter turns).
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slImageWidth[0], QStringLiteral("5"));
    EXPECT_TRUE(dialogs->Messages().empty());
    // No scripted answer may be left over. A leftover would mean that a flip ran without showing
    // its prompt.
    EXPECT_EQ(dialogs->Unused(), 0u);
}

// The prompt is made with the program but makes its controls when a flip first
// shows it, with the flip's texts; later flips show the same controls.
TEST_F(FlipsTest, ThePromptMakesItsControlsWhenAFlipFirstShowsIt)
{
    EXPECT_TRUE(Made<TMessageForm>()->findChildren<QWidget*>().isEmpty());
    MakeFolder(Folder);
    WritePattern(In("a.bmp"), 5, 3);
    ShowFolder(Folder);
    // Collects the address of the label seen at each showing. Equal addresses prove that the
    // controls were kept and not built anew.
    QList<QLabel*> hints;
    for (const FlipCase& flip : {Flips[0], Flips[3]}) {
        Select({"a.bmp"});
        dialogs->OnFormOf<TMessageForm>([&hints, flip](TMessageForm& f) {
            hints << f.Label1;
            EXPECT_EQ(f.windowTitle(), QString::fromLatin1(flip.caption));
            EXPECT_EQ(f.Label1->text(), SaveToHint(QString::fromLatin1(flip.code)));
            // BitBtn1 cancels, so the picture stays as it is and both rounds start alike.
            // RunCommand returns true for a cancelled command too.
            f.BitBtn1->click();
        });
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(flip.handler))) << flip.caption;
    }
    ASSERT_EQ(hints.size(), 2);
    // Needed beside the next check, which two null pointers would pass as well.
    EXPECT_NE(hints[0], nullptr);
    EXPECT_EQ(hints[1], hints[0]);
    EXPECT_EQ(Made<TMessageForm>()->findChildren<QLabel*>(QStringLiteral("Label1")).size(), 1);
}

TEST_F(FlipsTest, SaveToNamesCopiesWithOneCounterPerBatch)
{
    struct Case {
        // Index into Flips. It also ends the folder's name, so each case has a folder of its own
        // and no copies from another.
        int flip;
        // A copy already in the folder before the batch, which makes the counter step over its
        // number.
        const char* present;
        // The copies of a.bmp and b.bmp, in that order; the check of the pixels relies on the
        // second being the copy of b.bmp.
        QStringList made;
    };
    // The counter moves on when a name is taken and doesn't go back for the next file. In the
    // first case a_FV1 exists, so a becomes a_FV2 and b continues at 2, although b_FV1 is free. In
    // the last case a_FR1 is free, then b_FR1 is taken and b becomes b_FR2.
    const Case cases[] = {
        {0, "a_FV1.bmp", {"a_FV2.bmp", "b_FV2.bmp"}},
        {2, "b_FL1.bmp", {"a_FL2.bmp", "b_FL2.bmp"}},  // Flip Left starts from the last file
        {3, "b_FR1.bmp", {"a_FR1.bmp", "b_FR2.bmp"}},
    };
    for (const Case& test : cases) {
        const QString folder = Folder + QString::number(test.flip);
        MakeFolder(folder);
        WritePattern(folder + QStringLiteral("\\a.bmp"), 3, 2);
        WritePattern(folder + QStringLiteral("\\b.bmp"), 2, 5);
        WritePattern(folder + QStringLiteral("\\") + QString::fromLatin1(test.present), 1, 1);
    }
    for (const Case& test : cases) {
        const QString folder = Folder + QString::number(test.flip);
        ShowFolder(folder);
        Select({"a.bmp", "b.bmp"});
        const FlipCase& flip = Flips[test.flip];
        Prompt(flip, true);
        // Picks the folder that is being shown, which is why the copies must turn up in its rows
        // further down.
        ChooseFolder(folder);
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(flip.handler)));
        QStringList expected{"a.bmp", "b.bmp", QString::fromLatin1(test.present)};
        expected += test.made;
        expected.sort();
        EXPECT_EQ(FilesIn(folder), expected) << flip.caption;
        EXPECT_EQ(RowNames(), expected) << flip.caption;  // the copies joined the shown catalogue, sorted
        // The copies join the rows without being selected, so a next command would still work on
        // the two sources.
        EXPECT_EQ(SelectedNames(), (QStringList{"a.bmp", "b.bmp"})) << flip.caption;
        // Checks the copy of the 2 x 5 picture, which a quarter turn makes 5 x 2, so a wrong size
        // fails here as well as wrong pixels.
        EXPECT_EQ(ReadImage(folder + QStringLiteral("\\") + test.made[1]), flip.expected(Pattern(2, 5)))
            << flip.caption;
        EXPECT_EQ(ReadImage(folder + QStringLiteral("\\b.bmp")), Pattern(2, 5));  // the source is untouched
        ExpectRestored();
    }
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(FlipsTest, AJpegCopyStaysAJpegUnderItsOwnExtension)
{
    MakeFolder(Folder);
    WritePattern(In("IMG_0042.JPG"), 64, 48, "JPEG");
    MakeFolder(QStringLiteral("C:\\out"));
    ShowFolder(Folder);
    Select({"IMG_0042.JPG"});
    Prompt(Flips[0], true);
    ChooseFolder(QStringLiteral("C:\\out"));
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton2Click")));
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\out")), QStringList{"IMG_0042_FV1.JPG"});
    // A JPEG file starts with the bytes FF D8 FF. This tests the content, since the name alone
    // would also fit a file written in another format.
    EXPECT_TRUE(ReadBytes(QStringLiteral("C:\\out\\IMG_0042_FV1.JPG")).startsWith("\xFF\xD8\xFF"));
    // Another folder: the shown catalogue stays, that folder's cache gets the copy.
    EXPECT_EQ(RowNames(), QStringList{"IMG_0042.JPG"});
    const QString cache = Door(*form).ShownCatalogue().CacheFolderOf(QStringLiteral("C:\\out\\"));
    EXPECT_TRUE(ReadBytes(cache + QStringLiteral("slBitMap.phr")).contains("IMG_0042_FV1.JPG"));
}

TEST_F(FlipsTest, AnOverwrittenJpegHasThePixelsOfPillowsEditAtTheSameQuality)
{
    // Pillow decodes the photo, mirrors or turns it and encodes it at the
    // window's JPEG quality with 4:2:0 chroma: each photo the batch wrote
    // decodes to the same pixels as Pillow's file, also where the blocks at
    // the right and bottom edges are cut.
    static const QString script = QStringLiteral(
        "import sys\n"
        "from PIL import Image\n"
        "source, target, quality = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
        "ops = {'_FV': Image.Transpose.FLIP_TOP_BOTTOM, '_FH': Image.Transpose.FLIP_LEFT_RIGHT,\n"
        "       '_FL': Image.Transpose.ROTATE_90, '_FR': Image.Transpose.ROTATE_270}\n"
        "Image.open(source).transpose(ops[sys.argv[4]]).save(target, 'JPEG', quality=quality, subsampling=2)\n");
    MakeFolder(Folder);
    // Neither side is a multiple of 16, the block size of 4:2:0 chroma: 203 is 12 x 16 + 11 and
    // 131 is 8 x 16 + 3. The last column and row of blocks are therefore only partly filled.
    WritePattern(In("source.jpg"), 203, 131, "JPEG");
    const QString source = Native(In("source.jpg"));
    // The photo has to exist before the folder is shown, so that it has a row that can be
    // selected.
    ASSERT_TRUE(QFile::copy(source, Native(In("photo.jpg"))));
    ShowFolder(Folder);
    const QString quality = QString::number(preferenceValues->PictureSaving().JpegQuality);
    for (const FlipCase& flip : Flips) {
        SCOPED_TRACE(flip.caption);
        const QString photo = Native(In("photo.jpg"));
        // QFile::copy doesn't replace an existing file. Starting each flip from the source also
        // keeps JPEG losses from adding up over the four passes.
        QFile::remove(photo);
        ASSERT_TRUE(QFile::copy(source, photo));
        Select({"photo.jpg"});
        Prompt(flip, false);
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(flip.handler)));
        const QString pillow = Native(In("pillow.jpg"));
        // Pillow's ROTATE_90 turns counter-clockwise, unlike Qt's rotate(90). That is why the
        // script pairs _FL with ROTATE_90 and _FR with ROTATE_270.
        RunTool(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), script, source, pillow, quality, QString::fromLatin1(flip.code)});
        // The same decoder reads both files, so a difference in pixels can only come from what was
        // written.
        const std::vector<RgbImage> decoded = PillowDecode({photo, pillow});
        ASSERT_EQ(decoded.size(), 2u);
        EXPECT_EQ(decoded[0].width, decoded[1].width);
        EXPECT_EQ(decoded[0].height, decoded[1].height);
        EXPECT_TRUE(decoded[0].pixels == decoded[1].pixels);
    }
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_F(FlipsTest, AFocusedVideoIsRefusedAndAnUnfocusedOneSkipped)
{
    MakeFolder(Folder);
    WritePattern(In("a.bmp"), 3, 2);
    const QByteArray video = MakeAvi(8, 8, {Qt::red, Qt::blue});
    WriteBytes(In("clip.avi"), video);
    ShowFolder(Folder);
    // clip.avi is named first and gets the focus, which is what makes the command refuse. Below,
    // the same two files are selected with a.bmp first and the command runs.
    Select({"clip.avi", "a.bmp"});
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton9Click")));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text,
              QStringLiteral(
                  "The selected items contains video files.\rDeselect item with video file and try again, please!"));
    EXPECT_TRUE(dialogs->Forms().empty());

    Select({"a.bmp", "clip.avi"});
    Prompt(Flips[1], false);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton9Click")));
    EXPECT_EQ(ReadImage(In("a.bmp")), Pattern(3, 2).mirrored(true, false));
    EXPECT_EQ(ReadBytes(In("clip.avi")), video);
    EXPECT_EQ(SelectedNames(), (QStringList{"a.bmp", "clip.avi"}));
    // Still the one message of the refused run: skipping an unfocused video says nothing.
    EXPECT_EQ(dialogs->Messages().size(), 1u);
}

// Presses Break while the third picture is being flipped.
class BreakOnThirdFile : public PixelProgress {
public:
    explicit BreakOnThirdFile(TForm1& form) : form_(form) {}
    // The batch sets a maximum once for each picture, so counting these calls counts the pictures
    // begun.
    void SetMaximum(int) override { ++files_; }
    void SetPosition(int) override {}
    void Pump() override
    {
        // Pump may run many times within one picture. The flag keeps the click to a single one,
        // also if the click itself leads to another Pump.
        if (files_ == 3 && !pressed_) {
            pressed_ = true;
            Control<TButton>(form_, "BreakButton")->click();
        }
    }

private:
    TForm1& form_;
    int files_ = 0;
    bool pressed_ = false;
};

TEST_F(FlipsTest, BreakDuringTheThirdOfTenFilesLeavesSevenUntouched)
{
    MakeFolder(Folder);
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        names << QStringLiteral("p%1.bmp").arg(i);
        // The widths run from 4 to 13, so every file has its own size and a picture written under
        // a wrong name would be noticed.
        WritePattern(In(names.last()), 4 + i, 3);
    }
    ShowFolder(Folder);
    std::vector<QByteArray> before;
    for (const QString& name : names)
        before.push_back(ReadBytes(In(name)));
    // The gauge takes ownership of the double. It has to be in place before the command starts, or
    // the clicks would not come.
    gauge->Replace(std::make_unique<BreakOnThirdFile>(*form));
    Select(names);
    Prompt(Flips[0], false);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton2Click")));
    // The highest rows go first: p9, p8 and p7 are flipped.
    for (int i = 0; i < 10; ++i) {
        // The picture being flipped when Break is pressed is still finished, so p7 counts as
        // changed. The files not reached are compared byte by byte, which also rules out a rewrite
        // with the same pixels.
        if (i >= 7)
            EXPECT_EQ(ReadImage(In(names[i])), Pattern(4 + i, 3).mirrored(false, true)) << i;
        else
            EXPECT_EQ(ReadBytes(In(names[i])), before[size_t(i)]) << i;
    }
    EXPECT_EQ(SelectedNames(), names);
    ExpectRestored();
}

TEST_F(FlipsTest, OnACdOverwriteIsOffAndCancelChangesNothing)
{
    MakeFolder(QStringLiteral("E:\\photos"));
    WritePattern(QStringLiteral("E:\\photos\\a.bmp"), 3, 2);
    ShowFolder(QStringLiteral("E:\\photos"));
    Select({"a.bmp"});
    // Starts as true, so the check for false after the command also proves that the prompt was
    // shown.
    bool overwriteOn = true;
    dialogs->OnFormOf<TMessageForm>([&](TMessageForm& f) {
        overwriteOn = f.BitBtn2->isEnabled();
        EXPECT_TRUE(f.BitBtn4->isEnabled());
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton17Click")));
    EXPECT_FALSE(overwriteOn);
    EXPECT_EQ(ReadImage(QStringLiteral("E:\\photos\\a.bmp")), Pattern(3, 2));
    EXPECT_EQ(dialogs->Forms().size(), 1u);
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    // No picture may be left in Image2 after the cancel. Either no graphic at all or an empty one
    // counts as none.
    EXPECT_TRUE(Control<TImage>(*form, "Image2")->Picture.Graphic() == nullptr
                || Control<TImage>(*form, "Image2")->Picture.Graphic()->Empty());
}

TEST_F(FlipsTest, AnUnreadableFileEndsTheBatchWithItsMessageAndTheWindowBack)
{
    MakeFolder(Folder);
    WritePattern(In("a.bmp"), 3, 2);
    // Begins with "BM" like a real bitmap, but what follows is no valid header, so the file fails
    // when it is read and not by its name.
    WriteBytes(In("b.bmp"), "BM this is no bitmap");
    WritePattern(In("c.bmp"), 3, 2);
    ShowFolder(Folder);
    Select({"a.bmp", "b.bmp", "c.bmp"});
    Prompt(Flips[0], false);
    // A failing file doesn't make RunCommand return false. The failure shows in the message alone.
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton2Click")));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_FALSE(dialogs->Messages()[0].text.isEmpty());
    EXPECT_EQ(ReadImage(In("c.bmp")), Pattern(3, 2).mirrored(false, true));  // before the error
    EXPECT_EQ(ReadImage(In("a.bmp")), Pattern(3, 2));                        // after it: not reached
    EXPECT_EQ(SelectedNames(), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    ExpectRestored();
    EXPECT_TRUE(form->CommandControls(QStringLiteral("ToolButton2Click"))[0]->property("enabled").toBool());
}

}  // namespace
