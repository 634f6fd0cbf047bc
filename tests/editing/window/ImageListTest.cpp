// Create Image List as a user meets it: the grid the dialog offers, the sheet
// with every picture placed exactly, free names, refusals, Cancel, and a sheet
// too large to make.
#include "EditingFixture.h"

#include "editing/masks/ImgListForm.h"
#include "editing/roads/BatchRoad.h"
#include "platform/forms/Controls.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

namespace {

// Drives the Create Image List command through the main window. A test writes pictures into a
// folder, shows it, selects rows, queues what the user will do in the TImgListForm and runs
// ToolButton75Click. The queued script runs while the command has the dialog open, so it must be
// registered before the command starts, and the answer to the folder question is queued after it.
// The checks then read the saved sheet pixel by pixel, the files in the folder, the selection and
// the messages.
class ImageListTest : public EditingFixture {
protected:
    // Make gives the command the window it opens; a command without its window refuses with an
    // error. The folder stays empty until a test writes pictures into it.
    void SetUp() override
    {
        EditingFixture::SetUp();
        Make<TImgListForm>();
        MakeFolder(Folder);
    }
    void Write(const QString& name, int width, int height, QColor colour)
    {
        WritePicture(Folder + QStringLiteral("\\") + name, width, height, colour);
    }
    QString Path(const QString& name) const { return Folder + QStringLiteral("\\") + name; }
    // Every pixel of the area has the colour.
    static bool Solid(const QImage& image, const QRect& area, QColor colour)
    {
        // QRect::right and bottom are the last column and row inside the area, hence the <=.
        // QRect(50, 75, 100, 50) checks x 50 to 149 and y 75 to 124. An empty area runs no step
        // and counts as solid.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (PixelOf(image, x, y) != colour)
                    return false;
        return true;
    }
};

TEST_F(ImageListTest, PicturesSmallerThanTheirCellsKeepTheirSizeCentred)
{
    Write(QStringLiteral("A.bmp"), 100, 50, Qt::red);
    Write(QStringLiteral("B.bmp"), 60, 60, Qt::green);
    Write(QStringLiteral("C.bmp"), 30, 20, Qt::blue);
    ShowFolder(Folder);
    // The second pass finds the first sheet in the folder, so the same offered name has to be
    // saved as My_Image_List1.
    for (const QString& expected : {QStringLiteral("My_Image_List.bmp"), QStringLiteral("My_Image_List1.bmp")}) {
        Select({"A.bmp", "B.bmp", "C.bmp"});
        dialogs->OnFormOf<TImgListForm>([](TImgListForm& f) {
            EXPECT_EQ(f.Label11->text(), QStringLiteral("3"));
            EXPECT_EQ(f.Edit3->text(), QStringLiteral("My_Image_List"));
            // Cells are square: 400 over the 2 columns is 200 a cell, and 2 rows bring the height
            // in Edit2 to 400.
            f.Edit1->setText(QStringLiteral("400"));
            f.BitBtn2->click();  // Add All
            EXPECT_EQ(f.Label12->text(), QStringLiteral("3"));
            EXPECT_EQ(f.WidthEdit->value(), 2);
            EXPECT_EQ(f.HeightEdit->value(), 2);
            EXPECT_EQ(f.Edit2->text(), QStringLiteral("400"));
            f.BitBtn8->click();
        });
        ChooseFolder(Folder);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton75Click")));
        const QImage sheet = ReadImage(Path(expected));
        ASSERT_EQ(sheet.size(), QSize(400, 400)) << expected.toStdString();
        // The pictures stand unscaled in the middle of their 200 x 200 cells: red at (200 - 100) /
        // 2 = 50 and (200 - 50) / 2 = 75, green at 200 + 70 = 270 and 70, blue in the second row
        // at 85 and 200 + 90 = 290.
        EXPECT_TRUE(Solid(sheet, QRect(50, 75, 100, 50), Qt::red));
        EXPECT_TRUE(Solid(sheet, QRect(270, 70, 60, 60), Qt::green));
        EXPECT_TRUE(Solid(sheet, QRect(85, 290, 30, 20), Qt::blue));
        // Four points touch the pictures from outside, where a shift by one pixel would show; the
        // last lies in the empty fourth cell.
        for (const QPoint& p : {QPoint(49, 75), QPoint(150, 124), QPoint(269, 70), QPoint(84, 290), QPoint(300, 300)})
            EXPECT_EQ(PixelOf(sheet, p.x(), p.y()), QColor(Qt::white)) << p.x() << ", " << p.y();
        // A sheet saved into the shown folder becomes the selection, so the next pass has to
        // select the three pictures again.
        EXPECT_EQ(SelectedNames(), QStringList{expected});
        EXPECT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Selected 1 file(s)"));
    }
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(ImageListTest, FiveLargePicturesShrinkIntoTwoColumnsOfThreeRows)
{
    const QStringList names = {"1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp"};
    for (const QString& name : names)
        Write(name, 1500, 1200, Qt::darkCyan);
    MakeFolder(QStringLiteral("C:\\out"));
    ShowFolder(Folder);
    Select(names);
    dialogs->OnFormOf<TImgListForm>([](TImgListForm& f) {
        // Five pictures need six cells. With a sheet 2000 wide a cell is 1000 square, which makes
        // 3 x 1000 for the height.
        EXPECT_EQ(f.WidthEdit->value(), 2);
        EXPECT_EQ(f.HeightEdit->value(), 3);
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("3000"));
        f.IntervalEdit->setValue(20);
        f.BitBtn2->click();
        f.BitBtn8->click();
    });
    ChooseFolder(QStringLiteral("C:\\out"));
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton75Click")));
    const QImage sheet = ReadImage(QStringLiteral("C:\\out\\My_Image_List.bmp"));
    ASSERT_EQ(sheet.size(), QSize(2000, 3000));
    // Each picture shrinks to 990 x 792 (the cell less half the gap), centred in its 1000 x 1000 cell.
    EXPECT_TRUE(Solid(sheet, QRect(5, 104, 990, 792), Qt::darkCyan));
    EXPECT_TRUE(Solid(sheet, QRect(1005, 2104, 1, 1), Qt::white));  // the sixth cell
    // x 4 is the last column of the margin before the picture starts at 5. The next point is the
    // first pixel of the fourth picture, at 1000 + 5 and 1000 + 104.
    EXPECT_EQ(PixelOf(sheet, 4, 500), QColor(Qt::white));
    EXPECT_EQ(PixelOf(sheet, 1005, 1104), QColor(Qt::darkCyan));
    // Saved into another folder: the line is selected again.
    EXPECT_EQ(SelectedNames(), names);
    EXPECT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Selected 5 file(s)"));
}

TEST_F(ImageListTest, CancelSelectsTheLineAndAVideoRefuses)
{
    Write(QStringLiteral("a.bmp"), 10, 10, Qt::red);
    Write(QStringLiteral("b.bmp"), 10, 10, Qt::red);
    Write(QStringLiteral("c.bmp"), 10, 10, Qt::red);
    WriteBytes(Path(QStringLiteral("v.avi")), MakeAvi(8, 8, {Qt::red}));
    ShowFolder(Folder);
    Select({"a.bmp", "v.avi"});
    // No dialog script is queued here: the refusal has to come instead of the dialog.
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton75Click")));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, VideoFilesRefusal);

    Select({"b.bmp", "c.bmp"});
    dialogs->OnFormOf<TImgListForm>([this](TImgListForm& f) {
        // Rows count from 0, so row 1 is c.bmp.
        f.ListBox1->setCurrentRow(1);
        f.BitBtn1->click();  // c onto the line
        EXPECT_EQ(f.Label12->text(), QStringLiteral("1"));
        EXPECT_EQ(f.Label13->text(), QStringLiteral("Image # 1"));
        // The list's selection is emptied meanwhile: only the line comes back.
        for (int row = 0; row < form->RowCount(); ++row)
            form->SetRowSelected(row, false);
        f.BitBtn3->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton75Click")));
    EXPECT_EQ(FilesIn(Folder), (QStringList{"a.bmp", "b.bmp", "c.bmp", "v.avi"}));
    // b.bmp was selected at the start but never put on the line, so it does not come back.
    EXPECT_EQ(SelectedNames(), QStringList{"c.bmp"});
}

TEST_F(ImageListTest, ASheetPastThePixelCapIsRefusedAndNothingIsSaved)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        Write(QString::fromLatin1(name), 10, 10, Qt::red);
    ShowFolder(Folder);
    Select({"a.bmp", "b.bmp", "c.bmp"});
    dialogs->OnFormOf<TImgListForm>([](TImgListForm& f) {
        f.Edit1->setText(QStringLiteral("9999"));
        f.BitBtn2->click();
        // With one column a cell is as wide as the sheet, which gives about 300 million pixels in
        // all.
        f.WidthEdit->setValue(1);  // three rows: 9999 x 29997
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("29997"));
        f.BitBtn8->click();
    });
    ChooseFolder(Folder);
    form->RunCommand(QStringLiteral("ToolButton75Click"));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_TRUE(dialogs->Messages()[0].text.contains(QStringLiteral("too large")));
    EXPECT_EQ(FilesIn(Folder), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    // A refusal must also end the busy state: the progress panel and bar are hidden and the folder
    // trees can be used again.
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    EXPECT_TRUE(Control<QProgressBar>(*form, "ProgressBar")->isHidden());
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
}

TEST_F(ImageListTest, AWidthTooSmallToPreviewIsReportedOnceWhenTheEditEnds)
{
    Write(QStringLiteral("a.bmp"), 3000, 2000, Qt::red);
    ShowFolder(Folder);
    Select({"a.bmp"});
    dialogs->OnFormOf<TImgListForm>([this](TImgListForm& f) {
        f.BitBtn2->click();
        f.Edit1->clear();
        // Typing "1" on the way to "1500": each key only recomputes the height.
        QTest::keyClicks(f.Edit1, QStringLiteral("1"));
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("1"));
        // grab paints the widget at once, so each call runs the preview's drawing. Two in a row
        // show that a width still being typed is not reported.
        f.PaintBox1->grab();
        f.PaintBox1->grab();
        EXPECT_TRUE(dialogs->Messages().empty());
        // The edit ends at a width whose preview would be millions of pixels wide.
        QFocusEvent leave(QEvent::FocusOut);
        // sendEvent delivers at once and leaves the event with the caller, so the same object can
        // be sent again below.
        QApplication::sendEvent(f.Edit1, &leave);
        // One more painting after the edit has ended: the count of 1 shows that repainting does
        // not repeat the message.
        f.PaintBox1->grab();
        ASSERT_EQ(dialogs->Messages().size(), 1u);
        EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("Out of memory"));
        // A width that fits draws the preview again: the picture in its middle.
        QTest::keyClicks(f.Edit1, QStringLiteral("500"));
        // The 1 typed earlier is still in the edit, so the new keys have made it 1500.
        QApplication::sendEvent(f.Edit1, &leave);
        const QImage shown = f.PaintBox1->grab().toImage();
        EXPECT_EQ(PixelOf(shown, shown.width() / 2, shown.height() / 2), QColor(Qt::red));
        EXPECT_EQ(dialogs->Messages().size(), 1u);
        f.BitBtn3->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton75Click")));
}

TEST_F(ImageListTest, NothingSelectedDoesNothing)
{
    Write(QStringLiteral("a.bmp"), 10, 10, Qt::red);
    ShowFolder(Folder);
    // Rows are unselected one by one, so the test does not depend on what showing a folder
    // selects.
    for (int row = 0; row < form->RowCount(); ++row)
        form->SetRowSelected(row, false);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton75Click")));
    EXPECT_TRUE(dialogs->Forms().empty());
    EXPECT_TRUE(dialogs->Messages().empty());
}

}  // namespace
