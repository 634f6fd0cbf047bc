// Add Canvas as a user meets it: the sizes the dialog shows, what the width
// edits accept, the colour kept between runs, and the bordered files.
#include "EditingFixture.h"

#include "editing/batch/AddCanvasForm.h"
#include "platform/forms/Controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

// Runs the canvas dialog against two patterned bitmaps, one far larger than the preview and one
// tiny, and compares the files on disk with the pattern they were made from. A test selects files
// through Focus, queues a script for the dialog, and only then runs the toolbar command, which
// opens the dialog and lets the script play the user. Checks inside a script see the live
// controls; checks after the command see what was written. One form object serves a whole test, so
// a second run of the command meets whatever the first left in it.
class CanvasTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        WritePattern(Folder + QStringLiteral("\\a.bmp"), 640, 480);
        WritePattern(Folder + QStringLiteral("\\b.bmp"), 30, 20);
        ShowFolder(Folder);
        Make<TAddCanvasForm>();
        WireWindows();
    }
    void Focus(const QStringList& names)
    {
        Select(names);
        form->ThumbListViewClick();
    }
};

TEST_F(CanvasTest, TheDialogShowsBothSizesAndTheBorderedFileMatches)
{
    Focus({"a.bmp", "b.bmp"});
    QString shownSize;
    QString resultSize;
    dialogs->OnFormOf<TAddCanvasForm>([&](TAddCanvasForm& f) {
        shownSize = f.Label3->text();
        // Queued before the click below, because that click opens the colour dialog and needs its
        // answer ready.
        dialogs->OnFormOf<TColorDialog>([](TColorDialog& colours) {
            colours.SetShownColor(clRed);
            colours.ModalResult = mrOk;
        });
        f.CanColorBtn->click();
        f.LeftUD->setValue(10);
        f.RightUD->setValue(20);
        f.TopUD->setValue(5);
        resultSize = f.Label4->text();
        // The preview: 640 x 480 fitted to 228 x 171, the borders scaled alike.
        EXPECT_EQ(f.CanvasPreviewBase->Width(), 228);
        EXPECT_EQ(f.CanvasPreviewBase->Height(), 171);
        EXPECT_EQ(f.Image2->Picture.Width(), 228 + 4 + 7);  // 10 / (640 / 228) = 3.56 -> 4; 20 -> 7.13 -> 7
        f.BitBtn7->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton49Click")));
    EXPECT_EQ(shownSize, QStringLiteral("Size: W= 640, H= 480"));
    // 640 + 10 + 20 = 670 and 480 + 5 + 0 = 485: the bottom width was never set and adds nothing.
    EXPECT_EQ(resultSize, QStringLiteral("Size: W= 670, H= 485"));
    const QImage a = ReadImage(Folder + QStringLiteral("\\a.bmp"));
    ASSERT_EQ(a.size(), QSize(670, 485));
    EXPECT_EQ(a.copy(10, 5, 640, 480), Pattern(640, 480));
    // The points sit on the edges of the border: column 9 is the last of the left one, column 650
    // (10 + 640) the first of the right one, row 4 the last of the top one.
    for (const QPoint& border : {QPoint(0, 0), QPoint(9, 100), QPoint(650, 484), QPoint(669, 0), QPoint(300, 4)})
        EXPECT_EQ(PixelOf(a, border.x(), border.y()), QColor(Qt::red)) << border.x() << ", " << border.y();
    const QImage b = ReadImage(Folder + QStringLiteral("\\b.bmp"));
    // The widths are pixels of each file, not shares of the previewed one: 30 + 10 + 20 = 60 and
    // 20 + 5 = 25.
    ASSERT_EQ(b.size(), QSize(60, 25));
    EXPECT_EQ(b.copy(10, 5, 30, 20), Pattern(30, 20));
    // A script that never ran would take its expectations with it unnoticed, so none may be left
    // over.
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(CanvasTest, WidthEditsTakeDigitsOnlyAndFourAtMost)
{
    Focus({"b.bmp"});
    dialogs->OnFormOf<TAddCanvasForm>([&](TAddCanvasForm& f) {
        struct Case {
            const char* typed;
            const char* text;
            int width;
        };
        // A refused key leaves the cleared edit at "0", so "x7-" ends as "07". A fifth digit is
        // not dropped: the whole width falls back to 0. The case of 9999 stays last because the
        // height checked after the loop, 20 + 9999 = 10019, rests on it.
        const Case cases[] = {{"12", "12", 12}, {"x7-", "07", 7}, {"12345", "0", 0}, {"9999", "9999", 9999}};
        for (const Case& test : cases) {
            f.TopEdit->clear();
            QTest::keyClicks(f.TopEdit, QString::fromLatin1(test.typed));
            EXPECT_EQ(f.TopEdit->text(), QString::fromLatin1(test.text)) << test.typed;
            EXPECT_EQ(f.TopUD->value(), test.width) << test.typed;
        }
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Size: W= 30, H= 10019"));
        // The arrows write plain digits, so a key released later keeps the width.
        f.LeftUD->setValue(1000);
        EXPECT_EQ(f.LeftEdit->text(), QStringLiteral("1000"));
        QTest::keyClick(f.LeftEdit, Qt::Key_End);
        EXPECT_EQ(f.LeftUD->value(), 1000);
        f.TopEdit->clear();
        QTest::keyClick(f.TopEdit, Qt::Key_Backspace);
        EXPECT_EQ(f.TopEdit->text(), QStringLiteral("0"));
        f.ZeroCanvasBtn->click();
        EXPECT_EQ(f.LeftUD->value(), 0);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Size: W= 30, H= 20"));
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton49Click")));
    EXPECT_EQ(ReadImage(Folder + QStringLiteral("\\b.bmp")), Pattern(30, 20));
}

TEST_F(CanvasTest, WidthEditsPassTheKeysThatTypeNothing)
{
    Focus({"b.bmp"});
    dialogs->OnFormOf<TAddCanvasForm>([&](TAddCanvasForm& f) {
        // Keyboard focus, and with it the Tab check, needs a visible, active window.
        f.show();
        f.activateWindow();
        f.TopEdit->setFocus();
        f.TopEdit->clear();
        QTest::keyClicks(f.TopEdit, QStringLiteral("123"));
        QTest::keyClick(f.TopEdit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(f.TopEdit->selectedText(), QStringLiteral("123"));
        // Home also drops the selection made by Ctrl+A; otherwise Delete would remove all three
        // digits instead of the "1".
        QTest::keyClick(f.TopEdit, Qt::Key_Home);
        QTest::keyClick(f.TopEdit, Qt::Key_Delete);
        EXPECT_EQ(f.TopEdit->text(), QStringLiteral("23"));
        EXPECT_EQ(f.TopUD->value(), 23);
        QTest::keyClick(f.TopEdit, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), f.TopEdit);
        f.LeftEdit->setFocus();
        // Pressed inside an edit, Escape must still reach the window and cancel it, although a top
        // width of 23 is pending.
        QTest::keyClick(f.LeftEdit, Qt::Key_Escape);
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton49Click")));
    ASSERT_EQ(dialogs->Forms().size(), 1u);
    EXPECT_EQ(dialogs->Forms()[0].result, mrCancel);
    EXPECT_EQ(ReadImage(Folder + QStringLiteral("\\b.bmp")), Pattern(30, 20));
    // Enter ends the edit and never presses "Owerwrite".
    dialogs->OnFormOf<TAddCanvasForm>([&](TAddCanvasForm& f) {
        QTest::keyClicks(f.BottomEdit, QStringLiteral("2"));
        QTest::keyClick(f.BottomEdit, Qt::Key_Return);
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton49Click")));
    EXPECT_EQ(ReadImage(Folder + QStringLiteral("\\b.bmp")), Pattern(30, 20));
}

TEST_F(CanvasTest, TheColourIsKeptAndTheWidthsResetOnReopening)
{
    Focus({"b.bmp"});
    dialogs->OnFormOf<TAddCanvasForm>([&](TAddCanvasForm& f) {
        dialogs->OnFormOf<TColorDialog>([](TColorDialog& colours) {
            colours.SetShownColor(clBlue);
            colours.ModalResult = mrOk;
        });
        f.CanColorBtn->click();
        f.BottomUD->setValue(3);
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton49Click")));
    dialogs->OnFormOf<TAddCanvasForm>([&](TAddCanvasForm& f) {
        // The first run was left without writing, yet its blue stays while its bottom width of 3
        // is gone.
        EXPECT_EQ(f.BottomUD->value(), 0);
        EXPECT_EQ(f.BottomEdit->text(), QStringLiteral("0"));
        EXPECT_EQ(f.CanvasShape->BrushColor, clBlue);
        f.BottomUD->setValue(2);
        f.BitBtn5->click();
    });
    ChooseFolder(Folder);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton49Click")));
    const QImage copy = ReadImage(Folder + QStringLiteral("\\b_Cn1.bmp"));
    // 20 + 2 = 22 rows, so the source had not gained the first run's 3; row 21 is the last of the
    // border.
    ASSERT_EQ(copy.size(), QSize(30, 22));
    EXPECT_EQ(PixelOf(copy, 0, 21), QColor(Qt::blue));
    EXPECT_EQ(copy.copy(0, 0, 30, 20), Pattern(30, 20));
    EXPECT_EQ(Made<TAddCanvasForm>()->CanvasColor, clBlue);
}

}  // namespace
