// Add Text as a user meets it: the fitted preview, the box moved and sized
// with the mouse, the stamp at each picture's scale, each file's own date, and
// the files written when nothing is stamped.
#include "EditingFixture.h"

#include "editing/paint/TextForm.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/forms/RadioGroup.h"
#include "platform/graphics/Bitmap.h"
#include "tests/main/window/MainDoor.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace {

// Each test gets a folder and a TTextForm of its own. The answers to the dialog are queued with
// dialogs->OnFormOf before RunCommand shows it, so the expectations inside those lambdas run in
// the middle of the command, not where they are written.
class TextTest : public EditingFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the folder and the form are then made on top of
        // it.
        EditingFixture::SetUp();
        MakeFolder(Folder);
        Make<TTextForm>();
    }
    // The click handler is called by hand once the selection stands, so it works on the names just
    // selected.
    void Focus(const QStringList& names)
    {
        Select(names);
        form->ThumbListViewClick();
    }
    // The file has to be open for setFileTime to work. A failed ASSERT leaves this helper but not
    // the calling test, which would run on with the wrong date and fail later.
    void SetFileTime(const QString& drivePath, const QDateTime& time)
    {
        QFile file(Native(drivePath));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // A plain black ground, against which a white box fill can be told from untouched pixels one
    // by one.
    static TBitmap Black(int width, int height)
    {
        TBitmap bitmap(width, height);
        bitmap.Canvas().Brush.Color = clBlack;
        bitmap.Canvas().FillRect(Rect(0, 0, width, height));
        return bitmap;
    }
};

// The command runs twice on the same two pictures. BitBtn5 writes copies with "_Txt1" added to the
// name, and BitBtn7 writes over the files themselves. BMP and PNG lose nothing on saving, so the
// pixels can be compared for equality.
TEST_F(TextTest, NothingCheckedRewritesEachPictureWithItsPixels)
{
    WritePattern(Folder + QStringLiteral("\\a.bmp"), 64, 48);
    WritePattern(Folder + QStringLiteral("\\b.png"), 30, 70, "PNG");
    ShowFolder(Folder);
    Focus({"a.bmp", "b.png"});
    dialogs->OnFormOf<TTextForm>([](TTextForm& f) {
        EXPECT_FALSE(f.CheckBox1->isChecked());
        EXPECT_FALSE(f.CheckBox2->isChecked());
        f.BitBtn5->click();
    });
    // The folder answer is queued before the command starts, because the copies are written while
    // RunCommand is still running.
    ChooseFolder(Folder);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton53Click")));
    EXPECT_EQ(ReadImage(Folder + QStringLiteral("\\a_Txt1.bmp")), Pattern(64, 48));
    EXPECT_EQ(ReadImage(Folder + QStringLiteral("\\b_Txt1.png")), Pattern(30, 70));
    EXPECT_TRUE(RowNames().contains(QStringLiteral("a_Txt1.bmp")));

    dialogs->OnFormOf<TTextForm>([](TTextForm& f) { f.BitBtn7->click(); });
    // The first run has added rows to the list, so the two originals are selected anew before they
    // are overwritten.
    Focus({"a.bmp", "b.png"});
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton53Click")));
    EXPECT_EQ(ReadImage(Folder + QStringLiteral("\\a.bmp")), Pattern(64, 48));
    EXPECT_EQ(ReadImage(Folder + QStringLiteral("\\b.png")), Pattern(30, 70));
    // Zero unused answers proves that both lambdas ran. Without this check, a dialog that never
    // opened would skip the expectations inside them unnoticed.
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(TextTest, TheDialogShowsTheFocusedPictureUnderItsName)
{
    struct Case {
        const char* name;
        QSize size;
        QColor colour;
    };
    // The two pictures differ in size and colour, and both contain the point (5, 5), so a picture
    // under the wrong name fails on either count. Both are small enough to be shown at their own
    // size.
    const Case cases[] = {{"a.bmp", {40, 30}, Qt::red}, {"b.bmp", {30, 20}, Qt::blue}};
    for (const Case& test : cases)
        WritePicture(Folder + QStringLiteral("\\") + QString::fromLatin1(test.name), test.size.width(),
                     test.size.height(), test.colour);
    ShowFolder(Folder);
    // The second file comes first, then the first one. A dialog that took the top row, or kept the
    // picture of its last showing, would fail one of the two rounds.
    for (const Case& test : {cases[1], cases[0]}) {
        Focus({QString::fromLatin1(test.name)});
        dialogs->OnFormOf<TTextForm>([&](TTextForm& f) {
            EXPECT_EQ(f.Label5->text(), QString::fromLatin1(test.name));
            const QImage shown = f.Image1->Picture.Bitmap().ToQImage();
            EXPECT_EQ(shown.size(), test.size) << test.name;
            EXPECT_EQ(PixelOf(shown, 5, 5), test.colour) << test.name;
            f.BitBtn1->click();
        });
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton53Click")));
    }
    EXPECT_EQ(dialogs->Unused(), 0u);
}

// The preview is limited by its height here: 3000 goes to 400, and 4000 x 400 / 3000 = 533.3 gives
// a width of 533. The box stays at its starting place (4, 4), so its place in the saved picture
// depends on the scale alone.
TEST_F(TextTest, ALargePhotoPreviewsFittedAndTheBoxLandsScaled)
{
    WritePicture(Folder + QStringLiteral("\\big.bmp"), 4000, 3000, Qt::black);
    ShowFolder(Folder);
    Focus({"big.bmp"});
    dialogs->OnFormOf<TTextForm>([](TTextForm& f) {
        EXPECT_EQ(f.TextPreviewBitmap->Width(), 533);
        EXPECT_EQ(f.TextPreviewBitmap->Height(), 400);
        EXPECT_EQ(f.Image1->size(), QSize(533, 400));
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("This is My Text"));
        EXPECT_EQ(f.Panel2->pos(), QPoint(4, 4));
        f.CheckBox1->click();
        // With the text cleared, the box leaves just its fill, and no letter can cover the pixels
        // probed below.
        f.Edit1->clear();
        f.BorderRadioGroup->SetItemIndex(0);  // "Rectangle"
        f.BorderRadioGroup->SetItemIndex(2);  // "None" keeps the shape
        f.BitBtn7->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton53Click")));
    // The preview's width is kept with the stamp settings, as positions on the preview mean
    // nothing for the picture without it.
    EXPECT_EQ(TextStamp.StampPreviewWidth, 533);
    const QImage stamped = ReadImage(Folder + QStringLiteral("\\big.bmp"));
    ASSERT_EQ(stamped.size(), QSize(4000, 3000));
    // (4, 4) x 4000 / 533 = 30.02: the white fill starts at (30, 30).
    EXPECT_EQ(PixelOf(stamped, 30, 30), QColor(Qt::white));
    // One pixel to the left of the box and one pixel above it. Both must still be black, which
    // pins the corner to exactly (30, 30).
    EXPECT_EQ(PixelOf(stamped, 29, 40), QColor(Qt::black));
    EXPECT_EQ(PixelOf(stamped, 40, 29), QColor(Qt::black));
}

// AddTextToImage is called directly, without showing the dialog, so the bitmap's width and the box
// can be chosen freely. The scale is the bitmap's width over the preview's width: 200 / 100 = 2
// and 150 / 100 = 1.5.
TEST_F(TextTest, TheBoxIsDrawnAtThePicturesScale)
{
    struct Case {
        int width;
        int boxLeft;
        std::vector<QPoint> white;
        std::vector<QPoint> black;
    };
    // Preview width 100, box (left, 5) 20 x 10, white solid fill, no frame line.
    const Case cases[] = {
        // s = 2: (20, 10)-(60, 30).
        {200, 10, {{22, 12}, {57, 12}, {22, 27}, {57, 27}, {40, 20}}, {{19, 9}, {61, 31}, {19, 20}, {40, 9}}},
        // s = 1.5: the left edge 3 x 1.5 = 4.5 rounds to 4, halves to even.
        {150, 3, {{4, 10}, {20, 10}}, {{3, 10}, {20, 6}}},
    };
    TTextForm& dialog = *Made<TTextForm>();
    dialog.EnsureContents();  // the check boxes are made on the first show
    for (const Case& test : cases) {
        TBitmap bitmap = Black(test.width, 100);
        // Text on and date off, set again for each case, so that the box is all that can change
        // the black bitmap.
        dialog.CheckBox1->setChecked(true);
        dialog.CheckBox2->setChecked(false);
        dialog.AddTextToImage(QString(), QString(), bitmap, 0, 0, 10, 100, -11, 1, test.boxLeft, 5, 20, 10, 0, 0,
                              clLime, clWhite, clRed, clBlack, stRectangle, bsSolid, QStringLiteral("Sans"), 1, 0,
                              psClear);
        for (const QPoint& p : test.white)
            EXPECT_EQ(bitmap.PixelColor(p.x(), p.y()), clWhite) << test.width << " at " << p.x() << ", " << p.y();
        for (const QPoint& p : test.black)
            EXPECT_EQ(bitmap.PixelColor(p.x(), p.y()), clBlack) << test.width << " at " << p.x() << ", " << p.y();
    }
}

TEST_F(TextTest, EachFileIsStampedWithItsOwnDate)
{
    WritePattern(Folder + QStringLiteral("\\a.bmp"), 40, 30);
    WritePattern(Folder + QStringLiteral("\\b.bmp"), 40, 30);
    // Different days and months, with the day and month of the first both below 10, so the
    // expected text also shows the leading zeros: 05.03.2019.
    SetFileTime(Folder + QStringLiteral("\\a.bmp"), QDateTime(QDate(2019, 3, 5), QTime(10, 0)));
    SetFileTime(Folder + QStringLiteral("\\b.bmp"), QDateTime(QDate(2021, 11, 23), QTime(18, 30)));
    ShowFolder(Folder);
    Focus({"b.bmp", "a.bmp"});
    QStringList dates;
    QStringList texts;
    TTextForm& dialog = *Made<TTextForm>();
    // The two drawing steps are replaced by recorders that note the text they are handed, so the
    // test reads what would be stamped instead of judging pixels. They hold references to the
    // local lists, which therefore have to outlive the command.
    dialog.DrawDate = [&](TBitmap&, int, int, const StampFont&, const QString& text) { dates << text; };
    dialog.DrawText = [&](TBitmap&, int, int, int, int, const StampFont&, const QString& text) { texts << text; };
    QString previewDate;
    dialogs->OnFormOf<TTextForm>([&](TTextForm& f) {
        previewDate = f.DateLabel->text();
        f.CheckBox1->click();
        f.CheckBox2->click();
        f.Edit1->setText(QStringLiteral("Holiday"));
        f.BitBtn7->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton53Click")));
    // The preview carries the date of b.bmp, the first name given to Focus. The stamps below must
    // not repeat this one date for both files.
    EXPECT_EQ(previewDate, QStringLiteral("23.11.2021"));
    // Overwrite works from the highest row down.
    EXPECT_EQ(dates, QStringList({QStringLiteral("23.11.2021"), QStringLiteral("05.03.2019")}));
    EXPECT_EQ(texts, QStringList({QStringLiteral("Holiday"), QStringLiteral("Holiday")}));
}

TEST_F(TextTest, AnUnreadableDateEndsTheCommandWithItsMessage)
{
    WritePattern(Folder + QStringLiteral("\\a.bmp"), 40, 30);
    ShowFolder(Folder);
    Focus({"a.bmp"});
    // The date text of row 0 is spoilt in the list itself; the file on disk keeps its proper time.
    Door(*form).ShownCatalogue().Lists().slFileDateTime.SetString(0, QStringLiteral("someday"));
    // The command still counts as run: the bad date ends it with a message, not with a false
    // result. No answer for the dialog is queued here, as it is not expected to open.
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton53Click")));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("'someday' is not a valid date and time"));
    EXPECT_EQ(ReadImage(Folder + QStringLiteral("\\a.bmp")), Pattern(40, 30));
    // The dialog shows again once the date reads.
    Door(*form).ShownCatalogue().Lists().slFileDateTime.SetString(
        0, DateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(13, 2, 4))));
    dialogs->OnFormOf<TTextForm>([](TTextForm& f) {
        EXPECT_EQ(f.DateLabel->text(), QStringLiteral("05.03.2024"));
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton53Click")));
    // Still the one message from the first try, so the second run raised none.
    EXPECT_EQ(dialogs->Messages().size(), 1u);
}

// The mouse handlers are called directly with a press, one move and a release. Pressing in the
// middle of the box moves it, while pressing close to its right or bottom edge resizes it.
TEST_F(TextTest, TheBoxFollowsTheMouseAndStopsAtThePreviewsEdges)
{
    WritePicture(Folder + QStringLiteral("\\a.bmp"), 300, 200, Qt::black);
    ShowFolder(Folder);
    Focus({"a.bmp"});
    dialogs->OnFormOf<TTextForm>([](TTextForm& f) {
        EXPECT_EQ(f.Image1->size(), QSize(300, 200));
        f.CheckBox1->click();
        // The box's size is read from the dialog, and the expected rectangles are built from it,
        // so the test does not depend on one fixed size.
        const QSize size = f.Panel2->size();
        struct Step {
            int pressX, pressY, moveX, moveY;
            QRect box;  // after the move, from the box at (50, 50)
        };
        const int w = size.width();
        const int h = size.height();
        // The box shifts by move minus press: from (20, 20) to (30, 25) is (10, 5), so 50, 50
        // becomes 60, 55. A move to x = -100 would give 50 - 120 = -70 and is held at 0. On the
        // right grip, w - 2 to w + 8 adds 10 to the width and leaves the corner in place.
        const Step steps[] = {
            {20, 20, 30, 25, QRect(60, 55, w, h)},             // moved by the step
            {20, 20, -100, 20, QRect(0, 50, w, h)},            // stopped at the left edge
            {20, 20, 400, 20, QRect(300 - w, 50, w, h)},       // flush with the right edge
            {20, 20, 20, 400, QRect(50, 200 - h, w, h)},       // flush with the bottom
            {w - 2, 20, w + 8, 20, QRect(50, 50, w + 10, h)},  // the right grip widens
            {20, h - 1, 20, h + 5, QRect(50, 50, w, h + 6)},   // the bottom grip lowers
        };
        for (const Step& step : steps) {
            // Box and label go back to the same start for each step, so no step builds on the
            // result of the one before.
            f.Panel2->setGeometry(50, 50, w, h);
            f.TextLabel->setGeometry(0, 0, w, h);
            f.TextLabelMouseDown(step.pressX, step.pressY);
            f.TextLabelMouseMove(step.moveX, step.moveY);
            f.TextLabelMouseUp();
            EXPECT_EQ(f.Panel2->geometry(), step.box) << step.moveX << ", " << step.moveY;
            // The release has to end whichever drag was under way; a flag left set would turn the
            // next mouse move into another drag.
            EXPECT_FALSE(f.BoxMoving || f.BoxDragRight || f.BoxDragBottom);
        }
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton53Click")));
}

TEST_F(TextTest, TheDateIsPlacedByItsAlignmentAndLayout)
{
    WritePicture(Folder + QStringLiteral("\\a.bmp"), 300, 210, Qt::black);
    ShowFolder(Folder);
    Focus({"a.bmp"});
    dialogs->OnFormOf<TTextForm>([](TTextForm& f) {
        f.CheckBox2->click();
        EXPECT_EQ(f.DateFont.Height, 7);  // 210 div 30
        // Measured after the date is switched on and its font is set, because the expected places
        // below depend on the label's size.
        const QSize label = f.DateLabel->size();
        struct Case {
            int alignment, layout;
            QPoint at;
        };
        // Alignment 0, 1, 2 is left, centre, right, and layout 0, 1 is top, bottom, each with a
        // margin of 4 at the edges. The top left corner comes last on purpose: it is the place
        // still set when BitBtn5 closes the dialog, and the stamp's (4, 4) is checked after the
        // command.
        const Case cases[] = {{2, 1, QPoint(300 - label.width() - 4, 210 - label.height() - 4)},
                              {1, 0, QPoint((300 - label.width()) / 2, 4)},
                              {0, 0, QPoint(4, 4)}};
        for (const Case& test : cases) {
            f.RadioGroup3->SetItemIndex(test.alignment);
            f.RadioGroup1->SetItemIndex(test.layout);
            EXPECT_EQ(f.DateLabel->pos(), test.at) << test.alignment << ", " << test.layout;
        }
        f.BitBtn5->click();
    });
    ChooseFolder(Folder);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton53Click")));
    EXPECT_EQ(TextStamp.StampDateLeft, 4);
    EXPECT_EQ(TextStamp.StampDateTop, 4);
}

}  // namespace
