// Auto Contrast, Filters and Remove Noise as a user meets them: the chooser
// shown for Filters alone and its choice kept, the kernel it sets, the steps
// of Remove Noise and the pictures written.
#include "EditingFixture.h"

#include "editing/batch/MessageForm.h"
#include "editing/pixels/Filters.h"
#include "editing/roads/PictureGauge.h"
#include "platform/forms/Controls.h"
#include "tests/support/WindowControls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace {

NoProgress quiet;

// Records the processing panel's caption each time a routine starts.
class CaptionRecorder : public PixelProgress {
public:
    explicit CaptionRecorder(TForm1& form) : form_(form) {}
    void SetMaximum(int) override
    {
        const QString caption = Control<TPanel>(form_, "Panel19")->Caption();
        if (captions.isEmpty() || captions.back() != caption)
            captions << caption;
    }
    void SetPosition(int) override {}
    void Pump() override {}
    QStringList captions;

private:
    TForm1& form_;
};

class FiltersTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
    }
    // The next prompt: its caption and hint checked, the chooser's visibility
    // noted, then the script and the button.
    void Prompt(const char* caption, const char* code, bool chooser, std::function<void(TMessageForm&)> script = {},
                bool saveTo = false)
    {
        dialogs->OnFormOf<TMessageForm>([=](TMessageForm& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromLatin1(caption));
            EXPECT_EQ(f.Label1->text(),
                      QStringLiteral("Press 'Save To...' for save file with file name 'File Name")
                          + QString::fromLatin1(code) + QStringLiteral("*...'."));
            EXPECT_EQ(f.GroupBox1->isVisibleTo(&f), chooser) << caption;
            if (script)
                script(f);
            (saveTo ? f.BitBtn4 : f.BitBtn2)->click();
        });
    }
};

TEST_F(FiltersTest, AutoContrastStretchesTheLevelsOfEverySelectedPicture)
{
    QImage levels(4, 1, QImage::Format_RGB32);
    const int before[] = {50, 100, 150, 200};
    for (int x = 0; x < 4; ++x)
        levels.setPixel(x, 0, qRgb(before[x], before[x], before[x]));
    ASSERT_TRUE(levels.save(Native(In("grey.png"))));
    ShowFolder(Folder);
    Select({"grey.png"});
    Prompt("Automatic Contrast Enhancement", "_Ac", false);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton47Click")));
    const QImage result = ReadImage(In("grey.png"));
    const int after[] = {0, 85, 171, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(QColor(result.pixel(x, 0)), QColor(after[x], after[x], after[x])) << x;
    EXPECT_FALSE(Made<TMessageForm>()->GroupBox1->isVisibleTo(Made<TMessageForm>()));
}

TEST_F(FiltersTest, TheChooserSetsTheKernelAndKeepsItsChoice)
{
    WritePattern(In("a.bmp"), 30, 20);
    ShowFolder(Folder);
    Select({"a.bmp"});
    QStringList items;
    Prompt(
        "Filters", "_Fs", true,
        [&items](TMessageForm& f) {
            for (int i = 0; i < f.ComboBox1->count(); ++i)
                items << f.ComboBox1->itemText(i);
            // Shown with the first item: its preview.
            EXPECT_EQ(f.Image2->Picture.Bitmap().ToQImage(), f.ImageList1[0].ToQImage());
            // Invert shows the sample picture beside it with every level turned over.
            f.ComboBox1->setCurrentIndex(3);
            QImage inverted = f.Image1->Picture.Bitmap().ToQImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(inverted.size(), QSize(48, 48));
            inverted.invertPixels();
            EXPECT_EQ(f.Image2->Picture.Bitmap().ToQImage().convertToFormat(QImage::Format_RGB32), inverted);
            f.ComboBox1->setCurrentIndex(7);
            EXPECT_EQ(f.Image2->Picture.Bitmap().ToQImage(), f.ImageList1[6].ToQImage());
        },
        true);
    ChooseFolder(Folder);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton32Click")));
    EXPECT_EQ(
        items,
        (QStringList{"Gray Scale", "Sepia", "Old Daviv", "Invert", "Dark Contrast", "Laplace", "Hipass", "Find Edges",
                     "Sharpen", "Edge Enhance", "Color Emboss", "Soften", "Blur", "Emboss", "Night Vision"}));
    // Find Edges, 1 1 1 / 1 -2 1 / -1 -1 -1, column by column.
    EXPECT_EQ(FilterKernel, (FilterWeights{1, 1, -1, 1, -2, -1, 1, 1, -1}));
    EXPECT_EQ(FilterBias, 1);
    EXPECT_FALSE(Made<TMessageForm>()->GroupBox1->isVisibleTo(Made<TMessageForm>()));

    // The copy: the picture through Find Edges, 29 x 17.
    TBitmap expected;
    expected.FromQImage(Pattern(30, 20));
    expected = Convolve3x3(expected, FilterKernel, FilterBias, quiet);
    const QImage copy = ReadImage(In("a_Fs1.bmp"));
    ASSERT_EQ(copy.size(), QSize(29, 17));
    EXPECT_EQ(copy, expected.ToQImage().convertToFormat(QImage::Format_RGB32));

    // The next Filters starts from the same choice; Remove Noise changed the
    // kernel meanwhile and the dialog sets it again. Cancel hides the chooser too.
    Select({"a.bmp"});
    Prompt("Noise Reduction", "_Nr", false, {}, true);
    ChooseFolder(Folder);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton16Click")));
    EXPECT_EQ(FilterBias, 8);
    int shown = -1;
    dialogs->OnFormOf<TMessageForm>([&shown](TMessageForm& f) {
        shown = f.ComboBox1->currentIndex();
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton32Click")));
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(FilterBias, 1);
    EXPECT_FALSE(Made<TMessageForm>()->GroupBox1->isVisibleTo(Made<TMessageForm>()));
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(FiltersTest, EveryFilterWritesItsPicture)
{
    WritePattern(In("p.png"), 12, 9, "PNG");
    ShowFolder(Folder);
    TBitmap original;
    original.FromQImage(Pattern(12, 9));
    for (int item = 0; item < 15; ++item) {
        if (item == 2)
            continue;  // Old Daviv is random
        Select({"p.png"});
        Prompt(
            "Filters", "_Fs", true, [item](TMessageForm& f) { f.ComboBox1->setCurrentIndex(item); }, true);
        ChooseFolder(Folder);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton32Click")));
        TBitmap expected = original;
        ApplyFilter(item, expected, FilterKernel, FilterBias, quiet);
        const QString copy = In(QStringLiteral("p_Fs%1.png").arg(item < 2 ? item + 1 : item));
        EXPECT_EQ(ReadImage(copy), expected.ToQImage().convertToFormat(QImage::Format_RGB32)) << item;
    }
}

TEST_F(FiltersTest, RemoveNoiseShowsItsStepsAndCutsThePicture)
{
    WritePattern(In("n.bmp"), 640, 480);
    ShowFolder(Folder);
    Select({"n.bmp"});
    auto recorder = std::make_unique<CaptionRecorder>(*form);
    CaptionRecorder& steps = *recorder;
    gauge->Replace(std::move(recorder));
    Prompt("Noise Reduction", "_Nr", false);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton16Click")));
    EXPECT_EQ(ReadImage(In("n.bmp")).size(), QSize(635, 476));
    EXPECT_EQ(steps.captions,
              (QStringList{"S t e p  O n e . . .", "S t e p  T w o . . .", "S t e p  T h r e e . . ."}));
    EXPECT_EQ(Control<TPanel>(*form, "Panel19")->Caption(), QStringLiteral("P r o c e s s i n g . . ."));
    // The processing panel shows the result at the size the preview draws it.
    EXPECT_FALSE(Control<TImage>(*form, "Image2")->Picture.Bitmap().Empty());
    EXPECT_LE(Control<TImage>(*form, "Image2")->Picture.Width(), 635);
}

}  // namespace
