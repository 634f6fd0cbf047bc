// The crop board as a user meets it on the main window: the default frame's
// cut-out against Pillow's crop, overwrite, the presets and their DPI, the
// flip box, drags of an edge and of the whole frame, and the copy names.
#include "EditingFixture.h"
#include "PillowCrop.h"

#include "editing/crop/CropForm.h"
#include "platform/forms/Pointer.h"
#include "tests/support/WindowControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSpinBox>

namespace {

class CropTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        MakeFolder(Out);
        WritePattern(In("a.bmp"), 860, 640);
        Make<TCropForm>();
    }
    void Focus(const QString& name)
    {
        ShowFolder(Folder);
        Select({name});
        form->ThumbListViewClick();
    }
    // Runs the command with the dialog's script, then OK on folder in the folder dialog.
    void Crop(const std::function<void(TCropForm&)>& script, const QString& folder = QString())
    {
        dialogs->OnFormOf<TCropForm>(script);
        if (!folder.isEmpty())
            ChooseFolder(folder);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton19Click")));
    }
};

TEST_F(CropTest, TheStartingFrameCutsTheMiddleAndOverwriteWritesIt)
{
    Focus(QStringLiteral("a.bmp"));
    Crop(
        [](TCropForm& f) {
            f.ComboBox1->setCurrentIndex(0);
            f.ComboBox1Change();
            EXPECT_EQ(f.Label4->text(), QStringLiteral("Image Size - W: 320, H: 320"));
            EXPECT_EQ(f.Label3->text(), QStringLiteral("Crop Position - L: 270, T: 160"));
            EXPECT_EQ(f.Image1->Picture.Width(), 430);
            EXPECT_EQ(f.Image1->Picture.Height(), 320);
            f.BitBtn5->click();
        },
        Out);
    Crop([](TCropForm& f) { f.BitBtn1->click(); });  // Cancel writes nothing
    EXPECT_EQ(FilesIn(Out), QStringList{"a_CR.bmp"});
    const RgbImage oracle = PillowCrop(Native(In("a.bmp")), QRect(270, 160, 320, 320));
    EXPECT_TRUE(AsRgb(ReadImage(Out + QStringLiteral("\\a_CR.bmp"))) == oracle);

    Crop([](TCropForm& f) { f.BitBtn2->click(); });
    EXPECT_TRUE(AsRgb(ReadImage(In("a.bmp"))) == oracle);
    EXPECT_EQ(SelectedNames(), QStringList{"a.bmp"});
    EXPECT_EQ(form->RowText(form->ItemIndex()), QStringLiteral("a.bmp"));
    EXPECT_TRUE(Control<TPanel>(*form, "Panel14")->isHidden());
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(CropTest, PresetsSetTheRatioAndThePrintResolution)
{
    WritePattern(In("wide.bmp"), 1500, 1000);
    Focus(QStringLiteral("wide.bmp"));
    Crop([](TCropForm& f) {
        const int dpi = f.logicalDpiX();
        f.ComboBox1->setCurrentIndex(0);
        f.ComboBox1Change();
        f.CheckBox3->click();
        EXPECT_FALSE(f.CheckBox3->isChecked());  // free hand has nothing to flip
        const int width = f.CropFrameRect.Width();
        f.ComboBox1->setCurrentIndex(3);  // "640x480 pixel"
        f.ComboBox1Change();
        EXPECT_EQ(f.CropFrameRect.Width(), width);
        EXPECT_EQ(f.CropFrameRect.Height(), int(width * 0.75));
        EXPECT_EQ(f.Label9->text(), QStringLiteral("DPI: %1").arg(dpi));
        f.ComboBox1->setCurrentIndex(19);  // "15x10 cm"
        f.ComboBox1Change();
        f.WUpDown->setValue(1181);
        EXPECT_EQ(f.Label4->text().section(QLatin1Char(','), 0, 0), QStringLiteral("Image Size - W: 1181"));
        EXPECT_EQ(f.Label9->text(), QStringLiteral("DPI: 199"));
        EXPECT_EQ(f.HUpDown->value(), int(1181 * (2.0 / 3)));
        // Flipped, the height is measured against the long side.
        f.CheckBox3->click();
        EXPECT_TRUE(f.CheckBox3->isChecked());
        EXPECT_DOUBLE_EQ(f.FrameRatio, 1.5);
        EXPECT_EQ(f.Label9->text(), QStringLiteral("DPI: %1").arg(int(f.HUpDown->value() / (15 / 2.54))));
        f.CheckBox3->click();
        f.BitBtn1->click();
    });
}

TEST_F(CropTest, AnEdgeDraggedPastThePreviewEndsFlushWithItUntilTheNextPress)
{
    Focus(QStringLiteral("a.bmp"));
    Crop([](TCropForm& f) {
        f.ComboBox1->setCurrentIndex(0);
        f.ComboBox1Change();
        const TRect start = f.CropFrameRect;  // (135, 80) 160 x 160 in a 430 x 320 preview
        const int w = start.Width(), h = start.Height();
        f.Shape1MouseDown(Qt::LeftButton, w - 2, h / 2);
        f.Shape1MouseMove(w + 40, h / 2);
        EXPECT_EQ(f.CropFrameRect.Width(), w + 42);
        EXPECT_EQ(f.Label3->text(), QStringLiteral("Crop Image Size - W: %1, H: 320").arg((w + 42) * 2));
        f.Shape1MouseMove(w + 500, h / 2);  // past the preview's right edge: flush with it
        const int flush = 430 - start.Left;
        EXPECT_EQ(f.CropFrameRect.Right, 430);
        EXPECT_EQ(f.CropFrameRect.Width(), flush);
        f.Shape1MouseMove(w + 10, h / 2);  // stopped: coming back does nothing
        EXPECT_EQ(f.CropFrameRect.Width(), flush);
        f.Shape1MouseUp(Qt::LeftButton);
        EXPECT_EQ(f.WUpDown->value(), flush * 2);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Image Size - W: %1, H: 320").arg(flush * 2));
        // The next press drags again.
        f.Shape1MouseDown(Qt::LeftButton, flush - 2, h / 2);
        f.Shape1MouseMove(flush - 12, h / 2);
        EXPECT_EQ(f.CropFrameRect.Width(), flush - 10);
        f.Shape1MouseUp(Qt::LeftButton);
        // The top and left edges end flush too, and so does a fixed-ratio drag.
        f.Shape1MouseDown(Qt::LeftButton, 20, 2);
        f.Shape1MouseMove(20, -400);
        EXPECT_EQ(f.CropFrameRect.Top, 0);
        EXPECT_EQ(f.CropFrameRect.Bottom, start.Bottom);
        f.Shape1MouseUp(Qt::LeftButton);
        f.Shape1MouseDown(Qt::LeftButton, 2, 40);
        f.Shape1MouseMove(-400, 40);
        EXPECT_EQ(f.CropFrameRect.Left, 0);
        EXPECT_EQ(f.CropFrameRect.Right, 430 - 10);
        f.Shape1MouseUp(Qt::LeftButton);
        f.ComboBox1->setCurrentIndex(2);  // "4:3 ratio"
        f.ComboBox1Change();
        const TRect fixed = f.CropFrameRect;
        f.Shape1MouseDown(Qt::LeftButton, fixed.Width() - 2, fixed.Height() / 2);
        f.Shape1MouseMove(fixed.Width() + 900, fixed.Height() / 2);
        const TRect stopped = f.CropFrameRect;
        EXPECT_TRUE(stopped.Right == 430 || stopped.Bottom == 320) << stopped.Right << " " << stopped.Bottom;
        EXPECT_NEAR(stopped.Height(), stopped.Width() * 0.75, 1.0);
        f.Shape1MouseUp(Qt::LeftButton);
        f.BitBtn1->click();
    });
}

TEST_F(CropTest, AWholeFrameDragStopsFlushWithThePointerPutBack)
{
    Focus(QStringLiteral("a.bmp"));
    RecordedPointerMoves pointer;
    Crop([](TCropForm& f) {
        f.ComboBox1->setCurrentIndex(0);
        f.ComboBox1Change();
        f.Shape1MouseDown(Qt::LeftButton, 50, 50);
        f.Shape1MouseMove(-100, 50);  // 235 pixels left of the preview's edge would be needed: 135 only
        EXPECT_EQ(f.CropFrameRect.Left, 0);
        EXPECT_EQ(f.Label3->text(), QStringLiteral("Crop Position - L: 0, T: 160"));
        f.Shape1MouseMove(-120, 50);  // further left: stopped
        EXPECT_EQ(f.CropFrameRect.Left, 0);
        f.Shape1MouseMove(60, 50);  // back to the right: it moves again
        EXPECT_EQ(f.CropFrameRect.Left, 10);
        f.Shape1MouseUp(Qt::LeftButton);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Image Size - W: 320, H: 320"));
        f.BitBtn1->click();
    });
    // The pointer went from 135 + -100 back to the grip point one pixel inside: 0 + 50 + 1.
    ASSERT_EQ(pointer.Moves().size(), 1u);
    EXPECT_EQ(pointer.Moves()[0], QPoint(16, 0));
}

TEST_F(CropTest, AFrameDraggedAcrossItselfAndAFlatPictureStillCut)
{
    WritePattern(In("flat.bmp"), 900, 1);
    Focus(QStringLiteral("a.bmp"));
    Crop([](TCropForm& f) {
        f.ComboBox1->setCurrentIndex(0);
        f.ComboBox1Change();
        const int w = f.CropFrameRect.Width(), h = f.CropFrameRect.Height();
        f.Shape1MouseDown(Qt::LeftButton, w - 2, h / 2);
        f.Shape1MouseMove(-100, h / 2);  // the right edge across the left one
        f.Shape1MouseUp(Qt::LeftButton);
        EXPECT_GE(f.CropFrameRect.Width(), 1);
        EXPECT_GE(f.WUpDown->value(), 1);
        EXPECT_GE(f.Image2->Picture.Width(), 1);
        f.BitBtn1->click();
    });
    Select({"flat.bmp"});
    form->ThumbListViewClick();
    Crop(
        [](TCropForm& f) {
            EXPECT_EQ(f.Image1->Picture.Height(), 1);
            EXPECT_GT(f.CropScale, 0);
            EXPECT_LT(f.CropScale, 3);
            f.BitBtn5->click();
        },
        Out);
    EXPECT_FALSE(ReadImage(Out + QStringLiteral("\\flat_CR.bmp")).isNull());
}

TEST_F(CropTest, JpegCopiesTakeTheNextFreeNumber)
{
    WritePattern(In("b.jpg"), 64, 48, "JPEG");
    WritePattern(Out + QStringLiteral("\\b_CR.jpg"), 4, 4, "JPEG");
    WritePattern(Out + QStringLiteral("\\b_CR1.jpg"), 4, 4, "JPEG");
    Focus(QStringLiteral("b.jpg"));
    Crop([](TCropForm& f) { f.BitBtn5->click(); }, Out);
    EXPECT_EQ(FilesIn(Out), (QStringList{"b_CR.jpg", "b_CR1.jpg", "b_CR2.jpg"}));
    EXPECT_TRUE(ReadBytes(Out + QStringLiteral("\\b_CR2.jpg")).startsWith("\xFF\xD8\xFF"));
}

TEST_F(CropTest, TheUpDownAtThePicturesEdgeStopsAtThePicture)
{
    ASSERT_TRUE(QFile::copy(Native(In("a.bmp")), Native(Out + QStringLiteral("\\orig.bmp"))));
    Focus(QStringLiteral("a.bmp"));  // 860 x 640 shown at 430 x 320: two pixels a preview pixel
    Crop([](TCropForm& f) {
        f.ComboBox1->setCurrentIndex(0);
        f.ComboBox1Change();
        f.Shape1MouseDown(Qt::LeftButton, 50, 50);
        f.Shape1MouseMove(400, 50);  // the frame flush with the right edge: left 270, 160 wide
        f.Shape1MouseUp(Qt::LeftButton);
        ASSERT_EQ(f.CropFrameRect.Left, 270);
        f.WUpDown->setValue(330);  // grows about its centre: left 268, the rest up to the edge
        EXPECT_EQ(f.CropFrameRect.Left, 268);
        EXPECT_EQ(f.CropFrameRect.Right, 430);
        EXPECT_EQ(f.WUpDown->value(), 860 - 536);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Image Size - W: 324, H: 320"));
        f.BitBtn2->click();
    });
    EXPECT_TRUE(AsRgb(ReadImage(In("a.bmp")))
                == PillowCrop(Native(Out + QStringLiteral("\\orig.bmp")), QRect(536, 160, 324, 320)));
}

TEST_F(CropTest, MovingTheFrameKeepsTheSizeSetThroughTheUpDowns)
{
    Focus(QStringLiteral("a.bmp"));
    Crop([](TCropForm& f) {
        f.ComboBox1->setCurrentIndex(0);
        f.ComboBox1Change();
        f.WUpDown->setValue(301);  // finer than the frame's preview pixels (two picture pixels each)
        f.HUpDown->setValue(199);
        f.Shape1MouseDown(Qt::LeftButton, 40, 40);
        f.Shape1MouseMove(30, 45);
        f.Shape1MouseUp(Qt::LeftButton);
        EXPECT_EQ(f.WUpDown->value(), 301);
        EXPECT_EQ(f.HUpDown->value(), 199);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("Image Size - W: 301, H: 199"));
        f.BitBtn1->click();
    });
}

TEST_F(CropTest, ThePreviewSizeIsWorkedOutInExtendedPrecision)
{
    struct Case {
        int width, height;
        QSize preview;
    };
    // 430 / (602 / 280) is 199.99999999999999998 in extended precision
    // (200 in double precision); 280 x 602 gives 400 x 186.04 the other way.
    const Case cases[] = {{602, 280, QSize(430, 199)}, {280, 602, QSize(186, 400)}, {860, 640, QSize(430, 320)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        WritePattern(In("p.bmp"), c.width, c.height);
        ShowFolder(Folder);
        Focus(QStringLiteral("p.bmp"));
        Crop([&](TCropForm& f) {
            EXPECT_EQ(QSize(f.Image1->Picture.Width(), f.Image1->Picture.Height()), c.preview);
            f.BitBtn1->click();
        });
    }
}

}  // namespace
