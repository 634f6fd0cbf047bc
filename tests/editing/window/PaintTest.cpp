// The little painter as a user meets it: drawing at a zoom, the brush, the
// history and its balance, zoom limits, the colour box, copy and paste, "New..."
// and "Open File".
#include "EditingFixture.h"

#include "editing/paint/NewPictureForm.h"
#include "editing/paint/PaintColorBox.h"
#include "editing/paint/PaintForm.h"
#include "editing/paint/PaintView.h"
#include "editing/pixels/PaintTools.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/foldertree/ShellTree.h"
#include "platform/win/Clipboard.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace {

// Plays the user in the TPaintForm: a script presses buttons, sends mouse positions to the
// handlers of Image1 and reads the picture back. Most of the scripts run through Paint, which
// shows the window directly; the tests that save go through ToolButton73Click, so that the
// command's own saving is covered. Click and Drag take positions in the zoomed view while At takes
// picture pixels, and the two agree at zoom 1 only. A script has to end by closing the window,
// with BitBtn1 or one of the save buttons.
class PaintTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        Make<TPaintForm>();
        Make<TNewPictureForm>();
    }
    // Shows the folder with one picture focused.
    void ShowPicture(const QString& name, int width, int height, QColor colour = Qt::white)
    {
        // The file is written before the folder is shown, so that it has a row to select. The
        // click then gives that row the focus, and the painter opens the focused picture.
        WritePicture(Folder + QStringLiteral("\\") + name, width, height, colour);
        ShowFolder(Folder);
        Select({name});
        form->ThumbListViewClick();
    }
    // Runs the painter with the script as the user.
    void Paint(const std::function<void(TPaintForm&)>& script)
    {
        // Queued first, because ShowModal returns only after the window has closed.
        dialogs->OnFormOf<TPaintForm>(script);
        Made<TPaintForm>()->ShowModal();
    }
    // Press and release at one point with no move between. At zoom 4 the view point (9, 13) is the
    // picture pixel (2, 3).
    static void Click(TPaintForm& f, int x, int y)
    {
        f.Image1MouseDown(x, y);
        f.Image1MouseUp(x, y);
    }
    // A single move leads straight to the end, so a shape is given by its two end points.
    static void Drag(TPaintForm& f, QPoint from, QPoint to)
    {
        f.Image1MouseDown(from.x(), from.y());
        f.Image1MouseMove(to.x(), to.y());
        f.Image1MouseUp(to.x(), to.y());
    }
    // Reads the picture itself and not the view, so the coordinates do not change with the zoom.
    static QColor At(const TPaintForm& f, int x, int y) { return ToQColor(f.Image1->Picture.PixelColor(x, y)); }
};

TEST_F(PaintTest, APenAtZoomFourColoursOnePicturePixelShownAsABlock)
{
    ShowPicture(QStringLiteral("a.bmp"), 20, 20);
    Paint([](TPaintForm& f) {
        EXPECT_EQ(f.FileLabel->text(), QStringLiteral("a.bmp"));
        // Two steps take the zoom from 1 over 2 to 4, and 20 pixels become 80.
        f.ZoomInClick();
        f.ZoomInClick();
        EXPECT_EQ(f.Image1->size(), QSize(80, 80));
        f.ToolButtons[ptPen]->click();
        Click(f, 9, 13);
        // Looks at the whole picture: the pen must colour that one pixel and leave the other 399
        // white.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(At(f, x, y), QColor(x == 2 && y == 3 ? Qt::black : Qt::white)) << x << ", " << y;
        const QImage view = f.Image1->grab().toImage();
        // The pixel (2, 3) covers x 8 to 11 and y 12 to 15 in the view; these are two opposite
        // corners of the block.
        for (const QPoint& p : {QPoint(8, 12), QPoint(11, 15)})
            EXPECT_EQ(PixelOf(view, p.x(), p.y()), QColor(Qt::black)) << p.x() << ", " << p.y();
        // One step to the left, to the right and below the block.
        for (const QPoint& p : {QPoint(7, 12), QPoint(12, 15), QPoint(8, 16)})
            EXPECT_EQ(PixelOf(view, p.x(), p.y()), QColor(Qt::white)) << p.x() << ", " << p.y();
        f.BitBtn1->click();
    });
}

TEST_F(PaintTest, TheHistoryHoldsTwentyOneAndUndoAllBringsTheStartBack)
{
    ShowPicture(QStringLiteral("a.bmp"), 30, 10);
    Paint([](TPaintForm& f) {
        // The 21 steps are the start and 20 strokes. The balance counts the strokes that still fit
        // before the start is pushed out.
        EXPECT_EQ(f.Label11->text(), QStringLiteral(" Undo Balance: 20"));
        f.ToolButtons[ptPen]->click();
        for (int stroke = 0; stroke < 20; ++stroke)
            Click(f, stroke, 0);
        EXPECT_EQ(f.Label11->text(), QStringLiteral(" Undo Balance: 0"));
        Click(f, 20, 0);  // the 21st drops the start
        EXPECT_EQ(f.Label11->text(), QStringLiteral(" Undo Balance: 0"));
        // More clicks than there are steps: 20 reach the oldest one, and the other ten must change
        // nothing.
        for (int i = 0; i < 30; ++i)
            f.UndoButton->click();
        EXPECT_EQ(At(f, 0, 0), QColor(Qt::black));  // the oldest kept is the first stroke
        EXPECT_EQ(At(f, 1, 0), QColor(Qt::white));
        // The start is no longer among the steps, so Undo All cannot find it by stepping back. It
        // also begins the history anew, which the balance of 20 shows.
        f.UndoAllButton->click();
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(At(f, x, 0), QColor(Qt::white)) << x;
        EXPECT_EQ(f.Label11->text(), QStringLiteral(" Undo Balance: 20"));
        f.BitBtn1->click();
    });
}

TEST_F(PaintTest, AnUndoAfterDrawingOnAnUndoneStepShowsThePictureBeforeTheUndos)
{
    ShowPicture(QStringLiteral("a.bmp"), 10, 10);
    Paint([](TPaintForm& f) {
        f.ToolButtons[ptPen]->click();
        Click(f, 1, 1);
        Click(f, 2, 2);
        // The steps are the start, the start with (1, 1), and that with (2, 2) added. Two undos
        // show the start again.
        f.UndoButton->click();
        f.UndoButton->click();
        EXPECT_EQ(At(f, 1, 1), QColor(Qt::white));
        // This stroke is drawn on the start but stored behind the undone steps, which are not
        // dropped. Undo therefore leads to the last of them, with both earlier points, and Redo to
        // the start with (5, 5) alone.
        Click(f, 5, 5);
        f.UndoButton->click();
        EXPECT_EQ(At(f, 1, 1), QColor(Qt::black));
        EXPECT_EQ(At(f, 2, 2), QColor(Qt::black));
        EXPECT_EQ(At(f, 5, 5), QColor(Qt::white));
        f.RedoButton->click();
        EXPECT_EQ(At(f, 5, 5), QColor(Qt::black));
        EXPECT_EQ(At(f, 1, 1), QColor(Qt::white));
        f.BitBtn1->click();
    });
}

TEST_F(PaintTest, ZoomStopsAtEightAndAtOne)
{
    ShowPicture(QStringLiteral("a.bmp"), 10, 5);
    Paint([](TPaintForm& f) {
        // A click doubles the zoom. The repeated 8 is a click at the limit, which must change
        // neither the label nor the size.
        const int steps[] = {2, 4, 8, 8};
        for (int zoom : steps) {
            f.ZoomInButton->click();
            EXPECT_EQ(f.Zoom, zoom);
            EXPECT_EQ(f.Label6->text(), QStringLiteral(" Zoom:  x") + QString::number(zoom));
            EXPECT_EQ(f.Image1->size(), QSize(10 * zoom, 5 * zoom));
        }
        // Halves down to 1, where the repeated value is again a click at the limit.
        for (int zoom : {4, 2, 1, 1}) {
            f.ZoomOutButton->click();
            EXPECT_EQ(f.Zoom, zoom);
        }
        EXPECT_EQ(f.Image1->size(), QSize(10, 5));
        // No tool was clicked: the line is the tool the window starts with, and zooming keeps it.
        EXPECT_TRUE(f.ToolButtons[ptLine]->isChecked());
        f.BitBtn1->click();
    });
}

TEST_F(PaintTest, TheColourBoxReadsAndSetsTheColours)
{
    ShowPicture(QStringLiteral("a.bmp"), 10, 10);
    Paint([](TPaintForm& f) {
        struct Case {
            const char *r, *g, *b;
            const char* hex;
            const char* shownR;
        };
        // An empty edit counts as 0 and a value above 255 becomes 255, and the edit itself shows
        // the corrected number. In the second case 0, 128 and 10 are 00, 80 and 0A in hexadecimal.
        const Case cases[] = {{"255", "0", "0", "#FF0000", "255"},
                              {"", "128", "10", "#00800A", "0"},
                              {"300", "255", "255", "#FFFFFF", "255"}};
        for (const Case& test : cases) {
            f.REdit->setText(QString::fromLatin1(test.r));
            f.GEdit->setText(QString::fromLatin1(test.g));
            f.BEdit->setText(QString::fromLatin1(test.b));
            EXPECT_EQ(f.Label5->text(), QString::fromLatin1(test.hex)) << test.hex;
            EXPECT_EQ(f.REdit->text(), QString::fromLatin1(test.shownR)) << test.hex;
        }
        // A palette cell writes its colour into the edits; the pen takes the box's colour.
        f.mbColorPalette1->ClickCell(12);  // blue
        EXPECT_EQ(f.Label5->text(), QStringLiteral("#0000FF"));
        // Takes the box's colour over to the pen. The stroke at (4, 4) proves that it is used, and
        // leaves the blue pixel that the pipette reads next.
        f.PenColorButton->click();
        EXPECT_EQ(f.PenLabel->text(), QStringLiteral("#0000FF"));
        f.ToolButtons[ptPen]->click();
        Click(f, 4, 4);
        EXPECT_EQ(At(f, 4, 4), QColor(Qt::blue));
        // The pipette reads a pixel into the edits; a click releases it.
        f.PipetteButton->click();
        // Moving over the picture is enough for the pipette to read: blue gives 255 in BEdit and 0
        // in REdit.
        f.Image1MouseMove(4, 4);
        EXPECT_EQ(f.BEdit->text(), QStringLiteral("255"));
        EXPECT_EQ(f.REdit->text(), QStringLiteral("0"));
        Click(f, 4, 4);
        EXPECT_FALSE(f.PipetteButton->isChecked());
        f.BitBtn1->click();
    });
}

TEST_F(PaintTest, TheBrushFillsTheConnectedAreaOfTheClickedColour)
{
    ShowPicture(QStringLiteral("a.bmp"), 20, 20);
    Paint([](TPaintForm& f) {
        f.ToolButtons[ptRect]->click();
        // The frame runs along 5 and 15, so the white area inside it is x and y 6 to 14.
        Drag(f, QPoint(5, 5), QPoint(15, 15));  // a black frame, no fill
        f.REdit->setText(QStringLiteral("0"));
        f.GEdit->setText(QStringLiteral("255"));
        f.BEdit->setText(QStringLiteral("0"));
        // The edits change the colour box; this button hands its colour to the brush.
        f.BrushColorButton->click();
        f.ToolButtons[ptBrush]->click();
        Click(f, 10, 10);
        // The fill spreads from the click to the inner corner (6, 6) and stops at the frame. (16,
        // 10) lies just past the frame's right side and has the clicked colour too, but is not
        // connected.
        EXPECT_EQ(At(f, 10, 10), QColor(Qt::green));
        EXPECT_EQ(At(f, 6, 6), QColor(Qt::green));
        EXPECT_EQ(At(f, 5, 5), QColor(Qt::black));
        EXPECT_EQ(At(f, 2, 2), QColor(Qt::white));
        EXPECT_EQ(At(f, 16, 10), QColor(Qt::white));
        f.BitBtn1->click();
    });
}

TEST_F(PaintTest, ACopyTakesTheBoxLessOnePixelAndAPasteAtZoomTwoLandsAtHalfSize)
{
    WritePattern(Folder + QStringLiteral("\\p.bmp"), 60, 40);
    ShowFolder(Folder);
    Select({"p.bmp"});
    form->ThumbListViewClick();
    Paint([](TPaintForm& f) {
        // No tool is chosen, so the starting tool draws a line, and Copy takes the box around it.
        Drag(f, QPoint(10, 10), QPoint(30, 20));  // a line
        f.CopyButton->click();
        const QImage copied = Win::ClipboardPicture();
        // 30 - 10 and 20 - 10. A box counting both end points would be 21 x 11.
        ASSERT_EQ(copied.size(), QSize(20, 10));
        // The corners of the copy are paired with (11, 11) and (28, 18): 19 by 9 steps in the copy
        // stand against 17 by 7 in the picture, so this is not a plain shift by (10, 10).
        EXPECT_EQ(PixelOf(copied, 0, 0), At(f, 11, 11));
        EXPECT_EQ(PixelOf(copied, 19, 9), At(f, 28, 18));

        QImage red(20, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        // Replaces the copy on the clipboard with plain red, which is easy to tell from the
        // pattern.
        QGuiApplication::clipboard()->setImage(red);
        f.ZoomInButton->click();
        f.PasteButton->click();
        ASSERT_TRUE(f.PasteActive);
        // The paste box is measured in view pixels. At zoom 2 its 20 x 10 cover only 10 x 5
        // picture pixels.
        EXPECT_EQ(f.pbPasteBox->geometry(), QRect(0, 0, 20, 10));
        // 10 / 2 = 5 and 6 / 2 = 3, so the stamp has to fill x 5 to 14 and y 3 to 7.
        f.pbPasteBox->move(10, 6);
        f.ToolButtons[ptLine]->click();  // stamps the paste
        EXPECT_FALSE(f.PasteActive);
        // The loops reach past the stamp on every side, and the comparison works both ways: red
        // inside, anything but red outside.
        for (int y = 2; y < 10; ++y)
            for (int x = 4; x < 17; ++x) {
                const bool inside = x >= 5 && x < 15 && y >= 3 && y < 8;
                EXPECT_EQ(At(f, x, y) == QColor(Qt::red), inside) << x << ", " << y;
            }
        f.BitBtn1->click();
    });
}

TEST_F(PaintTest, AnEmptySelectionPutsNothingOnTheClipboard)
{
    ShowPicture(QStringLiteral("a.bmp"), 20, 20);
    // Serves as a marker: a Copy or Cut that wrote to the clipboard would replace this text.
    Win::SetClipboardText(QStringLiteral("kept"));
    Paint([](TPaintForm& f) {
        f.ToolButtons[ptSelect]->click();
        // Press and release at one point leave a box of 7 - 7 = 0 in both directions.
        Click(f, 7, 7);
        f.CopyButton->click();
        f.CutButton->click();
        f.BitBtn1->click();
    });
    EXPECT_FALSE(Win::ClipboardHasPicture());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(PaintTest, NewRefusesAnEmptySizeOrNameAndLeavesOverwriteOff)
{
    ShowPicture(QStringLiteral("a.bmp"), 20, 20, Qt::red);
    Paint([this](TPaintForm& f) {
        // Overwrite is on for the picture taken from a.bmp. It has to go off below, as sky.png is
        // not a file yet.
        EXPECT_TRUE(f.BitBtn2->isEnabled());
        dialogs->OnFormOf<TNewPictureForm>([](TNewPictureForm& n) {
            EXPECT_EQ(n.Edit1->text(), QStringLiteral("200"));
            EXPECT_EQ(n.Edit3->text(), QStringLiteral("My_Picture"));
            struct Case {
                const char *width, *height, *name;
            };
            for (const Case& test : {Case{"0", "50", "x"}, Case{"", "50", "x"}, Case{"40", "50", ""}}) {
                n.Edit1->setText(QString::fromLatin1(test.width));
                n.Edit2->setText(QString::fromLatin1(test.height));
                n.Edit3->setText(QString::fromLatin1(test.name));
                // Set anew for each case, as if OK had been pressed; TryClose then tells whether
                // the window would close with that answer.
                n.ModalResult = mrOk;
                EXPECT_FALSE(n.TryClose()) << test.width << "/" << test.name;
            }
            // The last case left 40 and 50 in the size edits, so only the name was lacking. The
            // new picture is 40 x 50 for that reason.
            n.Edit3->setText(QStringLiteral("sky"));
            n.ComboBox1->setCurrentIndex(3);
            n.OKButton->click();
        });
        f.NewButton->click();
        EXPECT_EQ(f.Image1->Picture.Width(), 40);
        EXPECT_EQ(f.Image1->Picture.Height(), 50);
        EXPECT_EQ(At(f, 39, 49), QColor(Qt::white));
        EXPECT_EQ(f.FileLabel->text(), QStringLiteral("sky.png"));
        EXPECT_FALSE(f.BitBtn2->isEnabled());
        EXPECT_TRUE(f.BitBtn5->isEnabled());
        f.BitBtn1->click();
    });
    ASSERT_EQ(dialogs->Messages().size(), 3u);
    // One message for each refusal, in the order of the cases: a width of 0 and an empty width
    // share the text about the size, and the third case has a good size but no name.
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("You must enter Picture size!"));
    EXPECT_EQ(dialogs->Messages()[1].text, QStringLiteral("You must enter Picture size!"));
    EXPECT_EQ(dialogs->Messages()[2].text, QStringLiteral("You must enter Picture Name!"));
    EXPECT_TRUE(Made<TPaintForm>()->PaintFileOpened);
}

TEST_F(PaintTest, OpenFileTakesAPictureAndAFailedOneLeavesNothingToSave)
{
    WritePicture(Folder + QStringLiteral("\\b.bmp"), 12, 8, Qt::blue);
    // Begins with the BMP signature but has no valid header behind it, so the failure comes from
    // reading the contents.
    WriteBytes(Folder + QStringLiteral("\\broken.bmp"), QByteArray("BM not a bitmap"));
    ShowPicture(QStringLiteral("a.bmp"), 20, 20, Qt::red);
    Paint([&](TPaintForm& f) {
        f.ToolButtons[ptPen]->click();
        Click(f, 1, 1);
        dialogs->OnFormOf<TOpenUserForm>([&](TOpenUserForm& o) {
            OpenUserFileName = Folder + QStringLiteral("\\b.bmp");
            o.ModalResult = mrOk;
        });
        f.OpenButton->click();
        EXPECT_EQ(f.Image1->Picture.Width(), 12);
        EXPECT_EQ(At(f, 0, 0), QColor(Qt::blue));
        EXPECT_EQ(f.FileLabel->text(), QStringLiteral("b.bmp"));
        // Overwrite is off for an opened picture, although b.bmp does exist on the disk.
        EXPECT_FALSE(f.BitBtn2->isEnabled());

        dialogs->OnFormOf<TOpenUserForm>([&](TOpenUserForm& o) {
            OpenUserFileName = Folder + QStringLiteral("\\broken.bmp");
            o.ModalResult = mrOk;
        });
        f.OpenButton->click();
        // A failed load does not fall back to b.bmp: no picture and no name are shown, and both
        // save buttons are off.
        EXPECT_TRUE(f.Image1->Picture.Empty());
        EXPECT_TRUE(f.FileLabel->text().isEmpty());
        EXPECT_FALSE(f.BitBtn2->isEnabled());
        EXPECT_FALSE(f.BitBtn5->isEnabled());
        // The history still holds the reloaded starting picture.
        f.UndoAllButton->click();
        EXPECT_EQ(f.Image1->Picture.Width(), 20);
        // Red and not black: the stroke made before Open File is gone, so this is the starting
        // picture and not the painted one.
        EXPECT_EQ(At(f, 1, 1), QColor(Qt::red));
        f.BitBtn1->click();
    });
    // The message belongs to broken.bmp; opening b.bmp shows none.
    ASSERT_EQ(dialogs->Messages().size(), 1u);
}

TEST_F(PaintTest, OpenFileStartsInTheTreesFolderAndCancelTakesThePreviewAgain)
{
    ShowPicture(QStringLiteral("a.bmp"), 20, 20, Qt::red);
    Paint([&](TPaintForm& f) {
        f.ToolButtons[ptPen]->click();
        Click(f, 1, 1);
        // Makes sure that there is a stroke to lose, or the check after Cancel would prove
        // nothing.
        ASSERT_NE(At(f, 1, 1), QColor(Qt::red));
        QString shownFolder, listed;
        dialogs->OnFormOf<TOpenUserForm>([&](TOpenUserForm& o) {
            shownFolder = o.ExplorerTree1->SelectedPath();
            listed = o.ListBox1->count() == 1 ? o.ListBox1->item(0)->text() : QString();
            o.ModalResult = mrCancel;
        });
        f.OpenButton->click();
        EXPECT_EQ(shownFolder, Folder);
        EXPECT_EQ(listed, QStringLiteral("a.bmp"));
        EXPECT_EQ(f.Image1->Picture.Width(), 20);
        // Cancel does not keep the painting: the picture is taken again and the stroke is gone.
        EXPECT_EQ(At(f, 1, 1), QColor(Qt::red));
        EXPECT_EQ(f.FileLabel->text(), QStringLiteral("a.bmp"));
        f.BitBtn1->click();
    });
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(PaintTest, AnEmptyFolderGivesAWhiteCanvasSavedAsACopyThere)
{
    ShowFolder(Folder);
    ASSERT_EQ(form->RowCount(), 0);
    dialogs->OnFormOf<TPaintForm>([](TPaintForm& f) {
        EXPECT_EQ(f.FileLabel->text(), QStringLiteral("My_Picture.bmp"));
        EXPECT_EQ(f.Image1->Picture.Width(), 200);
        EXPECT_EQ(f.Image1->Picture.Height(), 200);
        EXPECT_FALSE(f.BitBtn2->isEnabled());
        f.BitBtn5->click();
    });
    // Stands behind the painter's script in the queue, because the folder is asked for after
    // BitBtn5 is clicked.
    ChooseFolder(Folder);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton73Click")));
    // A copy gets _LP added to the name, before the extension.
    const QImage saved = ReadImage(Folder + QStringLiteral("\\My_Picture_LP.bmp"));
    ASSERT_EQ(saved.size(), QSize(200, 200));
    QImage white(200, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    // Compares the whole pictures, so a single stray pixel among the 40000 would fail.
    EXPECT_EQ(saved, white);
    EXPECT_EQ(RowNames(), QStringList({QStringLiteral("My_Picture_LP.bmp")}));
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(PaintTest, OverwriteWritesThePaintingAndACancelledFolderWritesNothing)
{
    ShowPicture(QStringLiteral("a.bmp"), 20, 10);
    dialogs->OnFormOf<TPaintForm>([](TPaintForm& f) {
        EXPECT_TRUE(f.BitBtn2->isEnabled());
        f.ToolButtons[ptPen]->click();
        Click(f, 3, 4);
        f.BitBtn2->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton73Click")));
    const QImage painted = ReadImage(Folder + QStringLiteral("\\a.bmp"));
    ASSERT_EQ(painted.size(), QSize(20, 10));
    // The stroke is on the disk as one pixel; its neighbour stays white.
    EXPECT_EQ(PixelOf(painted, 3, 4), QColor(Qt::black));
    EXPECT_EQ(PixelOf(painted, 4, 4), QColor(Qt::white));

    dialogs->OnFormOf<TPaintForm>([](TPaintForm& f) { f.BitBtn5->click(); });
    // This answer names no form type, so it fits whichever dialog comes next. It has to stand
    // directly behind the painter's script.
    dialogs->OnForm([](TForm& folderDialog) { folderDialog.ModalResult = mrCancel; });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton73Click")));
    // Looks for any saved copy by its _LP, so a.bmp may stay in the folder.
    EXPECT_TRUE(FilesIn(Folder).filter(QStringLiteral("_LP")).isEmpty())
        << FilesIn(Folder).join(QLatin1Char(' ')).toStdString();
}

}  // namespace
