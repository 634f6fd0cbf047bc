// Section Image as a user meets it: the read-outs, the numbered pieces in
// column order against Pillow's crop, the clash names, the column cap of a
// narrow picture, and what Cancel and a picture-less preview leave.
#include "EditingFixture.h"
#include "PillowCrop.h"

#include "editing/crop/SectionForm.h"
#include "editing/roads/SingleImageRoad.h"
#include "tests/support/WindowControls.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// Drives the Section Image command through the real main form with scripted dialogs, then compares
// the files written, the list rows and the selection. SetUp leaves a 100 x 70 and a 7 x 30 pattern
// in Folder and an empty Out. A test focuses a picture, queues a script for the section form and
// an answer for the folder dialog, and only then runs the command, because the dialogs open and
// are answered inside RunCommand.
class SectionTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        MakeFolder(Out);
        WritePattern(In("a.bmp"), 100, 70);
        WritePattern(In("narrow.bmp"), 7, 30);
        Make<TSectionForm>();
    }
    void Focus(const QString& name)
    {
        ShowFolder(Folder);
        Select({name});
        form->ThumbListViewClick();
    }
    // Cuts the focused picture columns x rows into Out.
    void CutInto(const QString& folder, int columns, int rows, QStringList* readOuts = nullptr)
    {
        // The script runs later, inside RunCommand, so columns and rows are captured by value;
        // readOuts is copied as a pointer and its list must outlive that call.
        dialogs->OnFormOf<TSectionForm>([=](TSectionForm& f) {
            EXPECT_EQ(f.Edit1->text(), QStringLiteral("Image_Frame"));
            f.WidthEdit->setValue(columns);
            f.HeightEdit->setValue(rows);
            // The labels are read after both counts are set and before the button closes the form,
            // so they show the split about to be made.
            if (readOuts)
                for (QLabel* label : {f.Label3, f.Label6, f.Label7, f.Label8, f.Label9})
                    *readOuts << label->text();
            f.BitBtn8->click();
        });
        ChooseFolder(folder);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton33Click")));
    }
};

TEST_F(SectionTest, ThreeByThreeGivesNinePiecesInColumnOrder)
{
    Focus(QStringLiteral("a.bmp"));
    QStringList readOuts;
    CutInto(Out, 3, 3, &readOuts);
    // Nine pieces: 100 / 3 gives 33 wide with 34 for the last column, 70 / 3 gives 23 high with 24
    // for the last row.
    EXPECT_EQ(readOuts, (QStringList{"9", "33", "23", "34", "24"}));
    QStringList expected;
    for (int n = 1; n <= 9; ++n)
        expected << QStringLiteral("Image_Frame00%1.bmp").arg(n);
    // Stops here if a name is missing, since the loop below opens every file in this list.
    ASSERT_EQ(FilesIn(Out), expected);
    // Piece n is column (n - 1) div 3, row (n - 1) mod 3.
    const int lefts[] = {0, 33, 66};
    const int tops[] = {0, 23, 46};
    for (int n = 1; n <= 9; ++n) {
        const int column = (n - 1) / 3, row = (n - 1) % 3;
        // The last column and row take the remainder: 100 - 66 = 34 and 70 - 46 = 24. Piece 6 is
        // column 1, row 2, so its box is 33 x 24 at (33, 46).
        const QRect box(lefts[column], tops[row], column == 2 ? 34 : 33, row == 2 ? 24 : 23);
        const QImage piece = ReadImage(Out + QStringLiteral("\\") + expected[n - 1]);
        EXPECT_EQ(piece.size(), box.size()) << n;
        EXPECT_TRUE(AsRgb(piece) == PillowCrop(Native(In("a.bmp")), box)) << n;
    }
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    EXPECT_TRUE(Control<QProgressBar>(*form, "ProgressBar")->isHidden());
    // Zero means every queued script met its dialog; a dialog that never opened would leave its
    // script behind.
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(SectionTest, ExistingNamesAreSkippedWithOneClashCounter)
{
    WritePattern(Out + QStringLiteral("\\Image_Frame001.bmp"), 1, 1);
    WritePattern(Out + QStringLiteral("\\Image_Frame002.bmp"), 1, 1);
    WritePattern(Out + QStringLiteral("\\Image_Frame004.bmp"), 1, 1);
    Focus(QStringLiteral("a.bmp"));
    CutInto(Out, 2, 2);
    // Four pieces, with 1, 2 and 4 already taken. The piece number stays as it is, while the
    // counter before it rises by one at each clash and not per piece: 1_001, 2_002, 3_004. Piece 3
    // is free and keeps its plain name.
    EXPECT_EQ(FilesIn(Out),
              (QStringList{"Image_Frame001.bmp", "Image_Frame002.bmp", "Image_Frame003.bmp", "Image_Frame004.bmp",
                           "Image_Frame_1_001.bmp", "Image_Frame_2_002.bmp", "Image_Frame_3_004.bmp"}));
    // Piece 2 lies below piece 1, at (0, 35), because numbering runs down a column first.
    EXPECT_EQ(ReadImage(Out + QStringLiteral("\\Image_Frame_2_002.bmp")), Pattern(100, 70).copy(0, 35, 50, 35));
    EXPECT_EQ(ReadImage(Out + QStringLiteral("\\Image_Frame_1_001.bmp")), Pattern(100, 70).copy(0, 0, 50, 35));
}

TEST_F(SectionTest, PiecesInTheShownFolderJoinTheListWithTheLastFocused)
{
    Focus(QStringLiteral("narrow.bmp"));
    dialogs->OnFormOf<TSectionForm>([](TSectionForm& f) {
        // A 7-pixel-wide picture allows 7 columns at most.
        EXPECT_EQ(f.WidthEdit->maximum(), 7);
        // The row count stops at 20 although the picture is 30 pixels high, so the cap is the
        // smaller of 20 and the side.
        EXPECT_EQ(f.HeightEdit->maximum(), 20);
        f.WidthEdit->setValue(20);
        EXPECT_EQ(f.WidthEdit->value(), 7);
        f.HeightEdit->setValue(1);
        f.Edit1->clear();
        // Typed key by key, so that the edit filters each character; the slash and the colon are
        // dropped.
        QTest::keyClicks(f.Edit1, QStringLiteral("pa/r:t"));
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("part"));
        f.ComboBox1->setCurrentIndex(3);  // ".png"
        f.BitBtn8->click();
    });
    ChooseFolder(Folder);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton33Click")));
    QStringList expected{"a.bmp", "narrow.bmp"};
    for (int n = 1; n <= 7; ++n)
        expected << QStringLiteral("part00%1.png").arg(n);
    EXPECT_EQ(RowNames(), expected);
    // Each written piece joins the list, and the focus and the whole selection end on the last
    // one, in place of narrow.bmp.
    EXPECT_EQ(form->RowText(form->ItemIndex()), QStringLiteral("part007.png"));
    EXPECT_EQ(SelectedNames(), QStringList{"part007.png"});
    // Seven columns over 7 pixels make each piece one pixel wide, so piece 3 is the strip at x =
    // 2.
    EXPECT_EQ(ReadImage(In("part003.png")), Pattern(7, 30).copy(2, 0, 1, 30));
}

TEST_F(SectionTest, APieceThatCannotBeWrittenLeavesTheListSortedAndNamesNoUnwrittenPiece)
{
    Focus(QStringLiteral("narrow.bmp"));
    dialogs->OnFormOf<TSectionForm>([](TSectionForm& f) {
        f.WidthEdit->setValue(3);
        f.HeightEdit->setValue(1);
        // The leading 0 sorts before a.bmp, so a new row merely left at the end of the list would
        // show in the row order checked below.
        f.Edit1->setText(QStringLiteral("0part"));
        f.ComboBox1->setCurrentIndex(3);  // ".png"
        f.BitBtn8->click();
    });
    ChooseFolder(Folder);
    // The folder goes away once the first piece is written and listed.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Two pictures plus the first piece make three rows, so the second piece is the one that
        // finds no folder.
        if (form->RowCount() == 3) {
            watch.stop();
            QDir(Native(Folder)).removeRecursively();
        }
    });
    // An interval of 0 fires on each pass of the event loop, so the watch acts while the command
    // is still running.
    watch.start(0);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton33Click")));
    // A watch still active would mean the folder was never removed and the checks below prove
    // nothing.
    ASSERT_FALSE(watch.isActive());
    ASSERT_EQ(dialogs->Messages().size(), 1u) << "the write's error, once";
    EXPECT_EQ(RowNames(), (QStringList{"0part001.png", "a.bmp", "narrow.bmp"}));
    EXPECT_NE(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("0part002.png"));
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisible());
    EXPECT_FALSE(Control<TPanel>(*form, "Panel19")->isVisible());
}

TEST_F(SectionTest, CancelOrNoPictureWritesNothing)
{
    Focus(QStringLiteral("a.bmp"));
    dialogs->OnFormOf<TSectionForm>([](TSectionForm& f) { f.BitBtn3->click(); });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton33Click")));
    dialogs->OnFormOf<TSectionForm>([](TSectionForm& f) { f.BitBtn8->click(); });
    // Queued after the section form's script, as the folder dialog opens only once that form is
    // accepted.
    dialogs->OnForm([](TForm& f) { f.ModalResult = mrCancel; });  // the folder dialog
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton33Click")));
    EXPECT_EQ(FilesIn(Folder), (QStringList{"a.bmp", "narrow.bmp"}));
    EXPECT_EQ(SelectedNames(), QStringList{"a.bmp"});
    // A failed load leaves the preview empty: the command says so and shows no dialog.
    Control<TImage>(*form, "Image1")->ClearPicture();
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton33Click")));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, NoPictureRefusal);
    // Two section forms and one folder dialog from the first two runs; the run without a picture
    // adds none.
    EXPECT_EQ(dialogs->Forms().size(), 3u);
    EXPECT_EQ(dialogs->Unused(), 0u);
}

}  // namespace
