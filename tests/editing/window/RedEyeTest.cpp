// Red Eye as a user meets it: one reduction under the mask, the history's
// undo and redo, the mask's limits, cursors and drags, the navigator, the
// copy names and the video refusal.
#include "EditingFixture.h"

#include "editing/crop/RedEyeForm.h"
#include "platform/forms/Pointer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace {

const QColor Red(200, 60, 40);
const QColor Reduced(50, 60, 40);

QColor At(const TBitmap& picture, int x, int y)
{
    const TColor c = picture.PixelColor(x, y);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

class RedEyeTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        MakeFolder(Out);
        Make<TRedEyeForm>();
    }
    void Focus(const QString& name)
    {
        ShowFolder(Folder);
        Select({name});
        form->ThumbListViewClick();
    }
    void RedEye(const std::function<void(TRedEyeForm&)>& script, const QString& folder = QString())
    {
        dialogs->OnFormOf<TRedEyeForm>(script);
        if (!folder.isEmpty())
            ChooseFolder(folder);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton48Click")));
    }
};

TEST_F(RedEyeTest, OneReductionChangesABlobInsideTheMask)
{
    WritePicture(In("eye.bmp"), 1000, 1000, Red);
    Focus(QStringLiteral("eye.bmp"));
    RedEye([](TRedEyeForm& f) {
        EXPECT_EQ(f.Shape1->size(), QSize(65, 65));
        EXPECT_EQ(f.Label1->text(), QStringLiteral("65"));
        f.ScrollBox1->horizontalScrollBar()->setValue(120);
        const TRect mask = f.MaskRect();
        f.Reduction1->trigger();  // F5
        const TBitmap& picture = f.Image1->Picture;
        int changed = 0;
        for (int y = 0; y < 1000; ++y) {
            for (int x = 0; x < 1000; ++x) {
                if (At(picture, x, y) == Red)
                    continue;
                ++changed;
                EXPECT_TRUE(x >= mask.Left && x < mask.Right && y >= mask.Top && y < mask.Bottom) << x << ", " << y;
                EXPECT_EQ(At(picture, x, y), Reduced);
            }
        }
        EXPECT_GT(changed, 65 * 65 * 7 / 10);
        EXPECT_LT(changed, 65 * 65);
        EXPECT_EQ(At(picture, mask.Left + 32, mask.Top + 32), Reduced);
        for (const auto& [x, y] : {std::pair{mask.Left, mask.Top},
                                   {mask.Right - 1, mask.Top},
                                   {mask.Left, mask.Bottom - 1},
                                   {mask.Right - 1, mask.Bottom - 1}})
            EXPECT_EQ(At(picture, x, y), Red) << x << ", " << y;
        EXPECT_EQ(f.UndoList->Count(), 2);
        f.BitBtn7->click();
    });
    const QImage written = ReadImage(In("eye.bmp"));
    EXPECT_EQ(PixelOf(written, 0, 0), Red);
    EXPECT_EQ(PixelOf(written, written.width() / 2, 0), Red);
    EXPECT_EQ(SelectedNames(), QStringList{"eye.bmp"});
}

TEST_F(RedEyeTest, UndoAndRedoWalkTheKeptPictures)
{
    WritePicture(In("eye.bmp"), 300, 200, Red);
    Focus(QStringLiteral("eye.bmp"));
    RedEye([](TRedEyeForm& f) {
        const TBitmap unchanged = f.Image1->Picture;
        // Reductions at 21 places: the last 21 pictures stay, the unchanged one goes.
        std::vector<TBitmap> after;
        for (int i = 0; i < 21; ++i) {
            f.Shape1->move(i * 10, 10 + (i % 3) * 20);
            f.BitBtn2->click();
            after.push_back(f.Image1->Picture);
        }
        ASSERT_EQ(f.UndoList->Count(), 21);
        // Each Undo shows the picture before the last reduction shown.
        for (int i = 1; i <= 20; ++i) {
            f.BitBtn4->click();
            EXPECT_EQ(f.Image1->Picture.ToQImage(), after[size_t(20 - i)].ToQImage()) << i;
        }
        f.UndoReduction1->trigger();  // F6 at the oldest: nothing changes
        EXPECT_EQ(f.Image1->Picture.ToQImage(), after[0].ToQImage());
        EXPECT_NE(f.Image1->Picture.ToQImage(), unchanged.ToQImage());
        f.RedoReduction1->trigger();  // F7
        EXPECT_EQ(f.Image1->Picture.ToQImage(), after[1].ToQImage());

        // Undo, Reduction, Undo: the undone picture is shown again.
        for (int i = 0; i < 19; ++i)
            f.BitBtn6->click();
        f.BitBtn4->click();
        f.Shape1->move(200, 100);
        f.BitBtn2->click();
        f.BitBtn4->click();
        EXPECT_EQ(f.Image1->Picture.ToQImage(), after[20].ToQImage());
        f.BitBtn1->click();
    });
    EXPECT_EQ(PixelOf(ReadImage(In("eye.bmp")), 15, 40), Red);  // Cancel wrote nothing
}

TEST_F(RedEyeTest, TheMaskKeepsToItsLimitsAndToThePicture)
{
    WritePicture(In("small.bmp"), 40, 30, Red);
    Focus(QStringLiteral("small.bmp"));
    RedEye(
        [](TRedEyeForm& f) {
            // The bottom-right corner dragged far out: the size stops at the picture and at 100.
            f.Shape1->move(0, 0);
            f.Shape1MouseDown(Qt::LeftButton, 63, 63);
            f.Shape1MouseMove(300, 300);
            f.Shape1MouseUp();
            EXPECT_LE(f.Shape1->width(), 100);
            EXPECT_EQ(f.TrackBar1->value(), f.Shape1->width());
            f.TrackBar1->setValue(100);
            f.TrackBar2->setValue(100);
            EXPECT_EQ(f.Shape1->size(), QSize(100, 100));
            EXPECT_EQ(f.Label2->text(), QStringLiteral("100"));
            // A mask larger than the picture changes only the picture.
            f.Shape1->move(0, 0);
            f.CheckBox2->setChecked(true);
            f.ColorPalette->setCurrentIndex(8);  // sky blue
            f.BitBtn2->click();
            EXPECT_EQ(At(f.Image1->Picture, 20, 15), QColor(77, 93, 80));
            EXPECT_EQ(f.Image1->Picture.Width(), 40);
            f.BitBtn8->click();
        },
        Out);
    EXPECT_EQ(PixelOf(ReadImage(Out + QStringLiteral("\\small_Re.bmp")), 20, 15), QColor(77, 93, 80));
}

TEST_F(RedEyeTest, TheMaskShowsTheCursorOfItsZoneAndMovesOnlyWithinTheView)
{
    WritePicture(In("eye.bmp"), 1000, 1000, Red);
    Focus(QStringLiteral("eye.bmp"));
    RedEye([](TRedEyeForm& f) {
        ASSERT_EQ(f.Shape1->size(), QSize(65, 65));
        struct Zone {
            int x, y;
            Qt::CursorShape cursor;
        };
        const Zone zones[] = {
            {2, 2, Qt::SizeFDiagCursor},  {62, 62, Qt::SizeFDiagCursor}, {62, 2, Qt::SizeBDiagCursor},
            {2, 62, Qt::SizeBDiagCursor}, {30, 1, Qt::SizeVerCursor},    {30, 63, Qt::SizeVerCursor},
            {0, 30, Qt::SizeHorCursor},   {64, 30, Qt::SizeHorCursor},   {30, 30, Qt::SizeAllCursor},
            {5, 5, Qt::SizeAllCursor},
        };
        for (const Zone& zone : zones) {
            f.Shape1MouseMove(zone.x, zone.y);
            EXPECT_EQ(f.Shape1->cursor().shape(), zone.cursor) << zone.x << ", " << zone.y;
        }
        // The picture and the view keep the normal pointer.
        EXPECT_EQ(f.Image1->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(f.ScrollBox1->viewport()->cursor().shape(), Qt::ArrowCursor);

        // The mask follows the mouse; at the view's edge the pointer is pushed
        // back once and the mask waits until the mouse turns back.
        RecordedPointerMoves pointer;
        f.Shape1->move(100, 100);
        f.Shape1MouseDown(Qt::LeftButton, 30, 30);
        f.Shape1MouseMove(30 - 40, 30 + 20);
        EXPECT_EQ(f.Shape1->pos(), QPoint(60, 120));
        EXPECT_TRUE(pointer.Moves().empty());
        f.Shape1MouseMove(30 - 500, 30);
        EXPECT_EQ(f.Shape1->pos(), QPoint(0, 120));
        EXPECT_EQ(pointer.Moves(), std::vector<QPoint>{QPoint(1, 0)});
        f.Shape1MouseMove(30 - 600, 30);
        EXPECT_EQ(f.Shape1->pos(), QPoint(0, 120));
        EXPECT_EQ(pointer.Moves().size(), 1u);
        f.Shape1MouseMove(30 + 7, 30);
        EXPECT_EQ(f.Shape1->pos(), QPoint(7, 120));
        // Right and down it stays clear of the view's scroll bars.
        pointer.Clear();
        f.Shape1MouseMove(30 + 5000, 30 + 5000);
        const QSize view = f.ScrollBox1->size();
        EXPECT_EQ(f.Shape1->geometry().bottomRight() + QPoint(1, 1), QPoint(view.width() - 18, view.height() - 18));
        EXPECT_EQ(pointer.Moves(), std::vector<QPoint>{QPoint(-1, -1)});
        f.Shape1MouseUp();
        EXPECT_EQ(f.Shape1->size(), QSize(65, 65));
        f.BitBtn1->click();
    });
}

TEST_F(RedEyeTest, DraggingTheNavigatorRectangleScrollsTheView)
{
    WritePicture(In("wide.bmp"), 2400, 1600, Red);
    Focus(QStringLiteral("wide.bmp"));
    RedEye([](TRedEyeForm& f) {
        f.show();  // the view at its size on the screen, its scroll bars set
        QScrollBar* across = f.ScrollBox1->horizontalScrollBar();
        QScrollBar* down = f.ScrollBox1->verticalScrollBar();
        const QRect fitted = f.Image2->geometry();
        const QRect start = f.Shape2->geometry();
        ASSERT_EQ(start.topLeft(), fitted.topLeft());
        ASSERT_LT(start.width(), fitted.width());
        ASSERT_LT(start.height(), fitted.height());
        // Picture pixels a navigator pixel stands for.
        const double scale = 2400.0 / fitted.width();
        // The rectangle marks the part the view shows, to a navigator pixel.
        const auto marksTheView = [&] {
            EXPECT_LE(std::abs(across->value() - (f.Shape2->x() - fitted.x()) * scale), scale);
            EXPECT_LE(std::abs(down->value() - (f.Shape2->y() - fitted.y()) * scale), scale);
        };

        // Scrolling the view moves the rectangle.
        down->setValue(down->maximum() / 2);
        EXPECT_GT(f.Shape2->y(), fitted.y());
        marksTheView();
        down->setValue(0);

        RecordedPointerMoves pointer;
        f.Shape1->move(40, 50);
        f.Shape2MouseDown(Qt::LeftButton, 5, 5);
        EXPECT_EQ(f.Shape2->cursor().shape(), Qt::SizeAllCursor);
        f.Shape2MouseMove(5 + 20, 5 + 10);
        EXPECT_EQ(f.Shape2->pos(), start.topLeft() + QPoint(20, 10));
        EXPECT_GT(across->value(), 0);
        marksTheView();
        EXPECT_EQ(f.Shape1->pos(), QPoint(40, 50));
        EXPECT_TRUE(pointer.Moves().empty());

        // Past the navigator's picture: the rectangle stops at its edges, the
        // view shows the picture's corner and the pointer is pushed back once.
        f.Shape2MouseMove(5 + 1000, 5 + 1000);
        EXPECT_EQ(f.Shape2->geometry().bottomRight(), fitted.bottomRight());
        EXPECT_LE(across->maximum() - across->value(), scale + 1);
        EXPECT_LE(down->maximum() - down->value(), scale + 1);
        EXPECT_EQ(pointer.Moves(), std::vector<QPoint>{QPoint(-1, -1)});
        f.Shape2MouseMove(5 + 1200, 5 + 1200);
        EXPECT_EQ(f.Shape2->geometry().bottomRight(), fitted.bottomRight());
        EXPECT_EQ(pointer.Moves().size(), 1u);
        // The mouse turns back: the rectangle follows again.
        const QPoint corner = f.Shape2->pos();
        f.Shape2MouseMove(5 - 30, 5 - 1);
        EXPECT_EQ(f.Shape2->pos(), corner - QPoint(30, 1));
        marksTheView();
        EXPECT_EQ(f.Shape1->pos(), QPoint(40, 50));
        f.Shape2MouseUp();
        EXPECT_EQ(f.Shape2->cursor().shape(), Qt::ArrowCursor);
        // Without a press the mouse moves nothing.
        f.Shape2MouseMove(60, 60);
        EXPECT_EQ(f.Shape2->pos(), corner - QPoint(30, 1));

        // A reduction where the view now shows lands under the mask there.
        f.BitBtn2->click();
        const TRect mask = f.MaskRect();
        EXPECT_EQ(mask.Left, across->value() + 40);
        EXPECT_EQ(At(f.Image1->Picture, mask.Left + 32, mask.Top + 32), Reduced);
        f.BitBtn1->click();
    });
}

TEST_F(RedEyeTest, CopiesTakeTheNextFreeNameAndAVideoIsRefused)
{
    WritePattern(In("beach.jpg"), 64, 48, "JPEG");
    WritePattern(Out + QStringLiteral("\\beach_Re.jpg"), 4, 4, "JPEG");
    WritePattern(Out + QStringLiteral("\\beach_Re1.jpg"), 4, 4, "JPEG");
    WriteBytes(In("clip.avi"), MakeAvi(8, 8, {Qt::red}));
    Focus(QStringLiteral("beach.jpg"));
    RedEye([](TRedEyeForm& f) { f.BitBtn8->click(); }, Out);
    EXPECT_EQ(FilesIn(Out), (QStringList{"beach_Re.jpg", "beach_Re1.jpg", "beach_Re2.jpg"}));

    Select({"clip.avi"});
    form->SetRowSelected(form->ItemIndex(), false);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton48Click")));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(
        dialogs->Messages()[0].text,
        QStringLiteral("The selected item contain video file.\rDeselect item with video file and try again, please!"));
    EXPECT_EQ(dialogs->Forms().size(), 2u);  // the dialog and the folder dialog of the first run only
}

}  // namespace
