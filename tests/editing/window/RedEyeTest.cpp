// Red Eye as a user meets it: one reduction under the mask, the history's
// undo and redo, the mask's limits, the copy names and the video refusal.
#include "EditingFixture.h"

#include "editing/RedEyeForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace {

const QString Folder = QStringLiteral("C:\\pics");
const QString Out = QStringLiteral("C:\\out");
const QColor Red(200, 60, 40);
const QColor Reduced(50, 60, 40);

QString In(const QString& name) { return Folder + QStringLiteral("\\") + name; }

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
        new TRedEyeForm;
    }
    void TearDown() override
    {
        delete RedEyeForm;
        EditingFixture::TearDown();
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
        for (const auto& [x, y] : {std::pair{mask.Left, mask.Top}, {mask.Right - 1, mask.Top},
                                   {mask.Left, mask.Bottom - 1}, {mask.Right - 1, mask.Bottom - 1}})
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
        for (int i = 1; i <= 20; ++i)
            f.BitBtn4->click();
        EXPECT_EQ(f.UndoPosition(), 20);
        EXPECT_EQ(f.Image1->Picture.ToQImage(), after[0].ToQImage());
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
    RedEye([](TRedEyeForm& f) {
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
    }, Out);
    EXPECT_EQ(PixelOf(ReadImage(Out + QStringLiteral("\\small_Re.bmp")), 20, 15), QColor(77, 93, 80));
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
    EXPECT_EQ(dialogs->Messages()[0].text,
              QStringLiteral("The selected item contain video file.\rDeselect item with video file and try again, please!"));
    EXPECT_EQ(dialogs->Forms().size(), 2u);  // the dialog and the folder dialog of the first run only
}

}  // namespace
