// The colour adjustments' dialog and the histogram window as a user meets
// them: the previews and their captions, moving through the selected
// pictures, the labels, the files written, and the charts' counts.
#include "EditingFixture.h"

#include "editing/colour/GistogrammForm.h"
#include "editing/colour/PreparationForm.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/WindowControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>

namespace {

// Samples one pixel at half the width and half the height, rounded down. The pictures here are one
// flat colour and sit in the middle of a preview, so this point shows the adjusted colour even
// where the corners belong to the surround.
QColor Centre(const TBitmap& bitmap)
{
    const TColor c = bitmap.PixelColor(bitmap.Width() / 2, bitmap.Height() / 2);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// What a click on a preview does before the list's click handler runs: the
// item gets the focus and, with one selection, the selection; with several,
// its selection toggles.
void ClickPreview(TPreparationForm& f, int row)
{
    QListWidget* list = f.ListBox1;
    // NoUpdate moves the focus without touching the selection, so that the selection follows from
    // the branches below alone.
    list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    if (list->selectionMode() == QAbstractItemView::MultiSelection) {
        // A click on an item that is already chosen therefore deselects it, and ListBox1Click has
        // to put the choice back.
        list->item(row)->setSelected(!list->item(row)->isSelected());
    } else {
        list->clearSelection();
        list->item(row)->setSelected(true);
    }
    f.ListBox1Click();
}

QStringList Captions(const QListWidget* list)
{
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions << list->item(i)->text();
    return captions;
}

// Rows come out in ascending order, whatever the order of the clicks: after clicks on 27 and then
// 2 the result reads 2, 16, 27.
QList<int> SelectedRows(const QListWidget* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

// Shared set-up for both windows. A script given to OnFormOf is queued before RunCommand opens the
// dialog, does its checks while the dialog is up and ends by pressing a button that closes it. The
// pictures are flat colours, so one pixel is enough to tell which adjustment was applied.
class ColourTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        Make<TPreparationForm>();
        Make<TGistogrammForm>();
    }
    // ASSERT_TRUE returns from this helper only, which is why it must be void; after a failed save
    // the calling test still goes on.
    void WritePng(const QString& drivePath, int width, int height, QColor colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Native(drivePath), "PNG"));
    }
    struct Buttons {
        bool first, previous, next, last;
        // Lets EXPECT_EQ compare the four button states in one go.
        bool operator==(const Buttons&) const = default;
    };
    // The values must stand in the order of the fields of Buttons, because the aggregate is filled
    // by position.
    static Buttons Navigation(const TPreparationForm& f)
    {
        return {f.FirstButton->isEnabled(), f.PreviousButton->isEnabled(), f.NextButton->isEnabled(),
                f.LastButton->isEnabled()};
    }
};

// Three of four pictures are selected, so the test can tell moving within the selection from
// moving through the folder, and can show that the unselected d.bmp is left alone when the files
// are written.
TEST_F(ColourTest, TheDialogOpensOnTheHighestSelectedAndMovesAsItsButtonsSay)
{
    WritePicture(In("a.bmp"), 40, 30, QColor(100, 100, 100));
    WritePicture(In("b.bmp"), 40, 30, QColor(50, 50, 50));
    WritePicture(In("c.bmp"), 40, 30, QColor(120, 120, 120));
    WritePicture(In("d.bmp"), 40, 30, QColor(10, 10, 10));
    ShowFolder(Folder);
    Select({"a.bmp", "b.bmp", "c.bmp"});
    // Capturing by reference is sound because the script runs inside RunCommand, while the test's
    // locals still exist.
    dialogs->OnFormOf<TPreparationForm>([&](TPreparationForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Brightness Correction"));
        EXPECT_EQ(f.Label1->text(), QStringLiteral("Select Image with optimal Brightness and Save File"));
        EXPECT_EQ(f.Label20->text(),
                  QStringLiteral("Press 'Save To...' for save file with file name 'File Name_Br*...'"));
        EXPECT_EQ(f.Label5->text(), QStringLiteral("c.bmp"));
        // The selected pictures are rows 0 to 2, and the dialog starts on the last of them, c.bmp.
        // Hence Next and Last are off below.
        EXPECT_EQ(f.PreviewIndex, 2);
        EXPECT_EQ(Navigation(f), Buttons({true, true, false, false}));
        // An ASSERT, because the checks below index previews up to 8 and make no sense with a
        // shorter list.
        ASSERT_EQ(Captions(f.ListBox1),
                  QStringList({"Level 1", "Level 2", "Level 3", "Level 4", "Level 5", "Level 6", "Level 7", "Level 8",
                               "Level 9"}));
        // The initial choice: level 4, no change.
        EXPECT_EQ(f.ListBox1->currentRow(), 3);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Brightness=0"));
        // The level is a percentage of the colour, not an offset: 120 x 0.4 = 48 and 120 x 2 =
        // 240, where adding -60 and 100 would give 60 and 220.
        EXPECT_EQ(Centre(*f.Preview(0)), QColor(48, 48, 48));     // 120 at -60
        EXPECT_EQ(Centre(*f.Preview(8)), QColor(240, 240, 240));  // 120 at +100
        EXPECT_EQ(Centre(f.Image2->Picture.Bitmap()), QColor(120, 120, 120));
        EXPECT_EQ(f.Preview(8)->PixelColor(0, 0), clBlack);  // the surround

        // Row 6 is level 7, +60 %: 120 x 1.6 = 192 in the large picture.
        ClickPreview(f, 6);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Brightness=60"));
        EXPECT_EQ(Centre(f.Image2->Picture.Bitmap()), QColor(192, 192, 192));

        struct Move {
            TButton* button;
            int index;
            Buttons after;
        };
        // The order of the rows matters, as each move starts where the one before it stopped: from
        // 2 to 1, 0, 1, 2, 0 and 2. Both ends are reached by single steps and by jumps.
        const Move moves[] = {
            {f.PreviousButton, 1, {true, true, true, true}}, {f.PreviousButton, 0, {false, false, true, true}},
            {f.NextButton, 1, {true, true, true, true}},     {f.NextButton, 2, {true, true, false, false}},
            {f.FirstButton, 0, {false, false, true, true}},  {f.LastButton, 2, {true, true, false, false}},
        };
        for (const Move& move : moves) {
            move.button->click();
            EXPECT_EQ(f.PreviewIndex, move.index) << move.button->objectName().toStdString();
            EXPECT_EQ(Navigation(f), move.after) << move.button->objectName().toStdString();
            // The index can serve as a row of the main list because the selection starts at row 0
            // and has no gaps.
            EXPECT_EQ(f.Label5->text(), form->RowText(move.index));
            // The choice is kept.
            EXPECT_EQ(f.ListBox1->currentRow(), 6);
            EXPECT_EQ(f.Label4->text(), QStringLiteral("Brightness=60"));
        }
        // The table ended on c.bmp, so one step back reaches b.bmp, where the kept level gives 50
        // x 1.6 = 80.
        f.PreviousButton->click();
        EXPECT_EQ(Centre(f.Image2->Picture.Bitmap()), QColor(80, 80, 80));  // b.bmp's 50 at +60
        f.BitBtn7->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton38Click")));
    // The button pressed last in the script writes the level chosen once to all three selected
    // pictures, over the originals: 100 x 1.6 = 160 here, although a.bmp was not the one on show.
    EXPECT_EQ(PixelOf(ReadImage(In("a.bmp")), 5, 5), QColor(160, 160, 160));
    EXPECT_EQ(PixelOf(ReadImage(In("b.bmp")), 5, 5), QColor(80, 80, 80));
    EXPECT_EQ(PixelOf(ReadImage(In("c.bmp")), 5, 5), QColor(192, 192, 192));
    // Had the unselected picture been adjusted too, it would read 10 x 1.6 = 16.
    EXPECT_EQ(PixelOf(ReadImage(In("d.bmp")), 5, 5), QColor(10, 10, 10));
    EXPECT_FALSE(Made<TPreparationForm>()->BrightnessMode);
    // A script that did not run would take its checks with it unnoticed; zero unused scripts shows
    // that the dialog did come up.
    EXPECT_EQ(dialogs->Unused(), 0u);
}

// Two ways to have nowhere to move: one selected picture still gets its nine previews, while an
// empty selection gets none and must survive the pressing of the buttons.
TEST_F(ColourTest, OneOrNoSelectedPictureTurnsTheButtonsOff)
{
    WritePicture(In("a.bmp"), 40, 30, QColor(100, 100, 100));
    WritePicture(In("b.bmp"), 40, 30, QColor(100, 100, 100));
    ShowFolder(Folder);
    Select({"b.bmp"});
    dialogs->OnFormOf<TPreparationForm>([&](TPreparationForm& f) {
        EXPECT_EQ(Navigation(f), Buttons({false, false, false, false}));
        EXPECT_EQ(f.ListBox1->count(), 9);
        EXPECT_EQ(f.Label5->text(), QStringLiteral("b.bmp"));
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton39Click")));

    // Nothing selected, a.bmp focused: no preview, and nothing is written.
    Select({"a.bmp"});
    form->SetRowSelected(0, false);
    dialogs->OnFormOf<TPreparationForm>([&](TPreparationForm& f) {
        EXPECT_EQ(Navigation(f), Buttons({false, false, false, false}));
        EXPECT_EQ(f.ListBox1->count(), 0);
        EXPECT_TRUE(f.Image2->Picture.Bitmap().Empty());
        // Qt ignores click() on a disabled button, so this press must leave the empty dialog as it
        // is.
        f.NextButton->click();
        f.BitBtn7->click();
    });
    // Whole files are compared rather than pixels, so that a rewrite with the same picture but
    // other bytes would show as well. The folder listing below rules out a new copy.
    const QByteArray before = ReadBytes(In("a.bmp"));
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton39Click")));
    EXPECT_EQ(ReadBytes(In("a.bmp")), before);
    EXPECT_EQ(FilesIn(Folder), QStringList({"a.bmp", "b.bmp"}));
}

// The same form is opened three times, for brightness, colour balance and brightness again, to
// show that the list changes to multiple selection and back without keeping captions or choices
// from the previous mode.
TEST_F(ColourTest, ColourBalanceChoosesOnePreviewPerChannelAndWritesNumberedCopies)
{
    WritePicture(In("a.bmp"), 40, 30, QColor(100, 100, 100));
    // Higher than wide, against the wide a.bmp, so that a mix-up of width and height would show in
    // the corner checks of the copies.
    WritePng(In("b.png"), 30, 40, QColor(100, 100, 100));
    ShowFolder(Folder);
    Select({"a.bmp", "b.png"});
    dialogs->OnFormOf<TPreparationForm>([&](TPreparationForm& f) {
        EXPECT_EQ(f.ListBox1->count(), 9);
        EXPECT_EQ(f.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
        // Three previews a row inside the list at the dialog's size.
        f.show();
        const QRect first = f.ListBox1->visualItemRect(f.ListBox1->item(0));
        const QRect third = f.ListBox1->visualItemRect(f.ListBox1->item(2));
        const QRect fourth = f.ListBox1->visualItemRect(f.ListBox1->item(3));
        // Equal tops for items 0 and 2 and a lower item 3 mean exactly three previews in the first
        // row.
        EXPECT_EQ(third.top(), first.top());
        EXPECT_GT(fourth.top(), first.top());
        EXPECT_LE(third.right(), f.ListBox1->viewport()->width());
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton38Click")));

    dialogs->OnFormOf<TPreparationForm>([&](TPreparationForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Color Balance"));
        EXPECT_EQ(f.Label1->text(), QStringLiteral("Select Images with optimal Color Balance and Save File"));
        EXPECT_EQ(f.ListBox1->selectionMode(), QAbstractItemView::MultiSelection);
        const QStringList captions = Captions(f.ListBox1);
        ASSERT_EQ(captions.size(), 30);
        // The channels take turns, so a row is 3 x (level - 1) plus 0 for red, 1 for green and 2
        // for blue: row 27 is red at level 10, row 2 is blue at level 1.
        EXPECT_EQ(captions.mid(0, 6), QStringList({"Red 1", "Green1", "Blue1", "Red 2", "Green2", "Blue2"}));
        EXPECT_EQ(captions.mid(27), QStringList({"Red 10", "Green10", "Blue10"}));
        // No change is level 6 of each channel, which starts at row 3 x 5 = 15.
        EXPECT_EQ(SelectedRows(f.ListBox1), QList<int>({15, 16, 17}));
        EXPECT_EQ(f.ListBox1->currentRow(), 16);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("R=0, G=0, B=0"));
        // A preview changes its own channel only: 100 x 1.2 = 120 in red here, 100 x 0.75 = 75 in
        // blue below.
        EXPECT_EQ(Centre(*f.Preview(27)), QColor(120, 100, 100));  // Red 10: +20 %
        EXPECT_EQ(Centre(*f.Preview(2)), QColor(100, 100, 75));    // Blue1: -25 %

        // Each click replaces the earlier choice of its own channel: 27 takes over from 15 and 2
        // from 17, while green stays on 16.
        ClickPreview(f, 27);
        ClickPreview(f, 2);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("R=20, G=0, B=-25"));
        EXPECT_EQ(SelectedRows(f.ListBox1), QList<int>({2, 16, 27}));
        EXPECT_EQ(Centre(f.Image2->Picture.Bitmap()), QColor(120, 100, 75));
        // Clicking a chosen item again keeps it chosen.
        ClickPreview(f, 2);
        // ClickPreview has just toggled row 2 off, so finding it selected shows that the click
        // handler restored it.
        EXPECT_EQ(SelectedRows(f.ListBox1), QList<int>({2, 16, 27}));
        // Moving to the other picture keeps the three choices and the focus.
        f.PreviousButton->click();
        EXPECT_EQ(f.Label5->text(), QStringLiteral("a.bmp"));
        EXPECT_EQ(SelectedRows(f.ListBox1), QList<int>({2, 16, 27}));
        // Row 2 was clicked last; a list filled afresh with its starting choice would have the
        // focus on 16.
        EXPECT_EQ(f.ListBox1->currentRow(), 2);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("R=20, G=0, B=-25"));
        f.BitBtn2->click();
    });
    // The answer for the folder dialog is queued before the command starts, because that dialog
    // comes up while RunCommand is still running.
    ChooseFolder(Folder);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton46Click")));
    // Every copy keeps its own extension, and the number goes after the name.
    EXPECT_EQ(FilesIn(Folder), QStringList({"a.bmp", "a_Cb1.bmp", "b.png", "b_Cb1.png"}));
    for (const char* copy : {"a_Cb1.bmp", "b_Cb1.png"}) {
        const QImage image = ReadImage(In(QString::fromLatin1(copy)));
        EXPECT_EQ(PixelOf(image, 0, 0), QColor(120, 100, 75)) << copy;
        // The opposite corners of the copy carry the adjusted colour too, so the black surround of
        // the previews does not get into the file.
        EXPECT_EQ(PixelOf(image, image.width() - 1, image.height() - 1), QColor(120, 100, 75)) << copy;
    }
    EXPECT_EQ(PixelOf(ReadImage(In("a.bmp")), 0, 0), QColor(100, 100, 100));
    EXPECT_FALSE(Made<TPreparationForm>()->ColorBalanceMode);

    dialogs->OnFormOf<TPreparationForm>([&](TPreparationForm& f) {
        EXPECT_EQ(f.ListBox1->count(), 9);
        EXPECT_EQ(f.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
        // Back to the one starting choice for brightness, level 4, in spite of the rows 2, 16 and
        // 27 chosen before.
        EXPECT_EQ(SelectedRows(f.ListBox1), QList<int>({3}));
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton38Click")));
    EXPECT_EQ(dialogs->Unused(), 0u);
}

// Runs the three remaining adjustments from a table. Each is opened, its first label read, one
// level clicked and the file written over the original.
TEST_F(ColourTest, LevelLabelsAndTheFilesOfEachAdjustment)
{
    WritePicture(In("a.bmp"), 20, 20, QColor(100, 100, 100));
    WritePicture(In("b.bmp"), 20, 20, QColor(130, 100, 70));
    ShowFolder(Folder);
    // A named object, so that the locale holds to the end of the test. German shows in the decimal
    // comma of the gamma labels.
    const PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* handler;
        const char* startLabel;
        int level;
        const char* chosenLabel;
        const char* file;
        QColor written;
    };
    // The order matters, since a.bmp is used twice: gamma turns its 100 into 25, and contrast
    // starts from that 25. There 128 - 3 x 103 = -181 is held at 0. Saturation brings 130 and 70
    // closer to the middle value 100, by the same amount on both sides.
    const Case cases[] = {
        {"ToolButton41Click", "Gamma=0,8", 0, "Gamma=0,4", "a.bmp", QColor(25, 25, 25)},  // 255 * (100 / 255)^2.5
        {"ToolButton40Click", "Saturation=0", 1, "Saturation=-75", "b.bmp", QColor(114, 100, 86)},
        {"ToolButton39Click", "Contrast=0", 8, "Contrast=20", "a.bmp", QColor(0, 0, 0)},  // 25 -> 128 - 309
    };
    for (const Case& test : cases) {
        Select({QString::fromLatin1(test.file)});
        // The labels are carried out of the script and compared after the command, where the
        // handler's name can be added to a failure.
        QString startLabel;
        QString chosenLabel;
        dialogs->OnFormOf<TPreparationForm>([&](TPreparationForm& f) {
            startLabel = f.Label4->text();
            ClickPreview(f, test.level);
            chosenLabel = f.Label4->text();
            f.BitBtn7->click();
        });
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(test.handler)));
        EXPECT_EQ(startLabel, QString::fromLatin1(test.startLabel)) << test.handler;
        EXPECT_EQ(chosenLabel, QString::fromLatin1(test.chosenLabel)) << test.handler;
        EXPECT_EQ(PixelOf(ReadImage(In(QString::fromLatin1(test.file))), 3, 3), test.written) << test.handler;
    }
    // After all three commands no mode may be left on, or the next one would open with two modes
    // at once.
    const TPreparationForm& preparation = *Made<TPreparationForm>();
    EXPECT_FALSE(preparation.GammaMode || preparation.SaturationMode || preparation.ContrastMode);
}

// --- The histogram window -------------------------------------------------------------

TEST_F(ColourTest, HistogramCountsThePictureAreaOfEachThumbnail)
{
    // Wider than high, so the thumbnail has bands above and below the picture. The three channels
    // differ, which keeps their charts apart.
    WritePicture(In("a.bmp"), 100, 60, QColor(10, 0, 20));
    WritePicture(In("b.bmp"), 20, 20, QColor(0, 0, 0));
    WritePicture(In("c.bmp"), 20, 20, QColor(200, 200, 200));
    ShowFolder(Folder);
    Select({"a.bmp"});
    // Kept outside the first script because the second dialog is checked against them.
    int topOfA = -1;
    int leftOfA = -1;
    dialogs->OnFormOf<TGistogrammForm>([&](TGistogrammForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Gistogramm"));
        EXPECT_EQ(Captions(f.ListBox1), QStringList({"a.bmp", "Gistogramm"}));
        EXPECT_EQ(f.ListBox1->currentRow(), 0);
        // The bins hold scaled values, not pixel counts: a flat picture has all its pixels in one
        // bin, and that one becomes 100. The grey bin agrees with the mean of the channels, (10 +
        // 0 + 20) / 3 = 10.
        EXPECT_EQ(f.HistogramGrey[10], 100);
        EXPECT_EQ(f.HistogramRed[10], 100);
        EXPECT_EQ(f.HistogramBlue[20], 100);
        for (int i = 0; i < 256; ++i) {
            // Bin 0 is included, although green is 0 in the whole picture: a channel value of 0 is
            // not counted for the colours.
            EXPECT_EQ(f.HistogramGreen[size_t(i)], 0) << i;
            if (i != 10) {
                EXPECT_EQ(f.HistogramGrey[size_t(i)], 0) << i;  // neither frame nor surround counted
            }
        }
        topOfA = f.PictureTopMargin;
        leftOfA = f.PictureLeftMargin;
        EXPECT_GT(topOfA, leftOfA);  // the picture is wider than high
        // The thumbnail item: the surround filled black, the picture kept;
        // its chart: grey 10 drawn over red 10 (column 7), blue 20 (column 12),
        // each a full line from row 1 to the baseline.
        const auto colourOf = [&](int item, int x, int y) {
            const TColor c = f.ItemBitmap(item)->PixelColor(x, y);
            return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
        };
        EXPECT_EQ(colourOf(0, 0, 0), QColor(0, 0, 0));
        EXPECT_EQ(colourOf(0, 2, 2), QColor(0, 0, 0));
        EXPECT_EQ(colourOf(0, 67, 67), QColor(10, 0, 20));
        // The columns checked fit bin / 2 + 2: bin 10 falls on 7 and bin 20 on 12.
        EXPECT_EQ(colourOf(1, 7, 124), QColor(128, 128, 128));
        EXPECT_EQ(colourOf(1, 7, 1), QColor(128, 128, 128));
        EXPECT_EQ(colourOf(1, 12, 1), QColor(0, 0, 255));
        // Column 9 lies between the two lines and shows the white background of the chart.
        EXPECT_EQ(colourOf(1, 9, 124), QColor(255, 255, 255));
        // The chart shown is the chart of the thumbnail shown.
        Histograms counted;
        // Builds the chart again from the thumbnail on show, in the order the result depends on:
        // count within the margins, scale, draw the frame, then the curves over it. Comparing
        // whole images catches differences that the single pixels above miss.
        CountHistograms(*f.ItemBitmap(0), topOfA, leftOfA, counted);
        // Pointers, because ScaleHistogram changes the bins in place and a braced list of values
        // would hold constant copies.
        for (HistogramBins* bins : {&counted.Red, &counted.Green, &counted.Blue, &counted.Grey})
            ScaleHistogram(*bins);
        TBitmap chart(134, 134);
        DrawHistogramFrame(chart, HistogramColour::Grey);
        DrawHistogramCurves(chart, counted, HistogramColour::Grey);
        EXPECT_EQ(chart.RowImage(), f.ItemBitmap(1)->RowImage());
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton45Click")));

    // A black thumbnail after it keeps a's margins and counts only grey 0.
    Select({"a.bmp", "b.bmp"});
    dialogs->OnFormOf<TGistogrammForm>([&](TGistogrammForm& f) {
        EXPECT_EQ(Captions(f.ListBox1), QStringList({"a.bmp", "Gistogramm", "b.bmp", "Gistogramm"}));
        EXPECT_EQ(f.PictureTopMargin, topOfA);
        EXPECT_EQ(f.PictureLeftMargin, leftOfA);
        EXPECT_EQ(f.HistogramGrey[0], 100);
        for (int i = 1; i < 256; ++i)
            EXPECT_EQ(f.HistogramGrey[size_t(i)], 0) << i;
        // Black leaves the colour bins empty even at 0, while the grey chart does count it.
        for (const HistogramBins* bins : {&f.HistogramRed, &f.HistogramGreen, &f.HistogramBlue})
            EXPECT_EQ(*bins, HistogramBins{});
        // An ASSERT, because the next line uses the pointer.
        ASSERT_NE(f.ItemBitmap(3), nullptr);
        EXPECT_EQ(f.ItemBitmap(3)->Width(), 134);
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton45Click")));
    EXPECT_EQ(dialogs->Unused(), 0u);
}

// Changing the foreground must redraw the charts of all the pictures without adding items or
// moving the focus.
TEST_F(ColourTest, HistogramForegroundKeepsTheFocusedItem)
{
    WritePicture(In("a.bmp"), 100, 60, QColor(10, 0, 20));
    WritePicture(In("c.bmp"), 20, 20, QColor(200, 200, 200));
    ShowFolder(Folder);
    Select({"a.bmp", "c.bmp"});
    dialogs->OnFormOf<TGistogrammForm>([&](TGistogrammForm& f) {
        EXPECT_EQ(f.ItemIndex(), 0);
        // Applies the pending layout at once; until then the buttons' geometry would not be the
        // final one.
        f.RadioGroup1->layout()->activate();
        for (QAbstractButton* item : f.RadioItems->buttons()) {  // captions and circles shown whole
            EXPECT_GE(item->height(), item->sizeHint().height()) << item->text().toStdString();
            EXPECT_TRUE(f.RadioGroup1->rect().contains(item->geometry())) << item->text().toStdString();
        }
        // Item must be the row of a chart, which are the odd ones: 1 for a.bmp and 3 for c.bmp.
        const auto ramp = [&](int item) {
            const TColor c = f.ItemBitmap(item)->PixelColor(130, 129);  // bin 255 of the ramp
            return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
        };
        EXPECT_EQ(ramp(1), QColor(255, 255, 255));
        // Moved off the starting row 0 first, so that a focus reset by the redraw would show.
        f.ListBox1->setCurrentRow(3);
        f.RadioItems->button(3)->click();  // "Blue"
        EXPECT_EQ(f.ListBox1->currentRow(), 3);
        EXPECT_EQ(f.ListBox1->count(), 4);
        EXPECT_EQ(ramp(1), QColor(0, 0, 255));
        EXPECT_EQ(ramp(3), QColor(0, 0, 255));
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton45Click")));
    EXPECT_EQ(Made<TGistogrammForm>()->ListBox1->count(), 0);  // emptied on closing
}

// The video stands between two pictures, so a check of just the first or the last selected item
// would miss it.
TEST_F(ColourTest, HistogramRefusesAVideoAnywhereAndOpensEmptyWithoutSelection)
{
    WritePicture(In("a.bmp"), 20, 20, QColor(10, 0, 20));
    WriteBytes(In("clip.avi"), MakeAvi(8, 8, {Qt::red}));
    WritePicture(In("z.bmp"), 20, 20, QColor(10, 0, 20));
    ShowFolder(Folder);
    Select({"a.bmp", "clip.avi", "z.bmp"});
    // No script is queued here, because the message comes up in place of the window; the empty
    // list of forms below confirms it.
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton45Click")));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text,
              QStringLiteral(
                  "The selected items contains video files.\rDeselect item with video file and try again, please!"));
    EXPECT_TRUE(dialogs->Forms().empty());

    Control<TThumbList>(*form, "ThumbListView")->clearSelection();
    dialogs->OnFormOf<TGistogrammForm>([&](TGistogrammForm& f) {
        EXPECT_EQ(f.ListBox1->count(), 0);
        // With no items there is no current row, which Qt reports as -1.
        EXPECT_EQ(f.ListBox1->currentRow(), -1);
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton45Click")));
    // The messages add up over the test, so one still means that the second command brought none.
    EXPECT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Unused(), 0u);
}

}  // namespace
