// Convert as a user meets it: the names of the converted copies, the pixels
// of a PNG copy by Pillow, the format bars mirrored with the preferences.
#include "EditingFixture.h"

#include "editing/batch/ConvertForm.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace {

// Start is called by the tests rather than from SetUp, because each test writes its own pictures
// first and they have to be on disk when the folder is shown. Convert then runs one whole
// conversion of whatever is selected.
class ConvertTest : public EditingFixture {
protected:
    void Start()
    {
        Make<TConvertForm>();
        ShowFolder(Folder);
    }
    // Picks the format item and presses "Save To...", then OK on folder.
    void Convert(int item, const QString& folder)
    {
        // The script presses the button and the folder answer is queued behind it; both must be in
        // place before RunCommand, which brings up the two dialogs itself.
        dialogs->OnFormOf<TConvertForm>([item](TConvertForm& f) {
            f.RadioItems->button(item)->click();
            f.BitBtn8->click();
        });
        ChooseFolder(folder);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton35Click")));
    }
};

// Covers a picture converted to its own format, where the original itself takes the name, and two
// pictures whose PNG names are taken to different depths.
TEST_F(ConvertTest, ClashesAreResolvedWithCopyAndACounterPerFile)
{
    MakeFolder(Folder);
    WritePattern(Folder + QStringLiteral("\\a.jpg"), 8, 6, "JPEG");
    WritePattern(Folder + QStringLiteral("\\a.bmp"), 5, 4);
    WritePattern(Folder + QStringLiteral("\\b.bmp"), 6, 5);
    for (const char* present : {"a.png", "a_Copy1.png", "b.png"})
        WritePattern(Folder + QStringLiteral("\\") + QString::fromLatin1(present), 2, 2, "PNG");
    Start();

    Select({"a.jpg"});
    // Item 1 writes JPEG. a.jpg would be its own target, so the copy becomes a_Copy1.jpg and the
    // original stays.
    Convert(1, Folder);
    EXPECT_TRUE(FilesIn(Folder).contains(QStringLiteral("a_Copy1.jpg")));

    Select({"a.bmp", "b.bmp"});
    Convert(2, Folder);
    // The counter starts again for each file: a.png and a_Copy1.png exist, so a.bmp gets 2, while
    // b.bmp gets 1 because only b.png is taken.
    EXPECT_EQ(FilesIn(Folder),
              (QStringList{"a.bmp", "a.jpg", "a.png", "a_Copy1.jpg", "a_Copy1.png", "a_Copy2.png", "b.bmp", "b.png",
                           "b_Copy1.png"}));
    EXPECT_EQ(RowNames(), FilesIn(Folder));  // the copies joined the shown catalogue
    // The selection stays on the originals and does not move to the new copies.
    EXPECT_EQ(SelectedNames(), (QStringList{"a.bmp", "b.bmp"}));
    // Looks at the file's signature, as the extension alone would not prove the format.
    EXPECT_TRUE(ReadBytes(Folder + QStringLiteral("\\b_Copy1.png")).startsWith("\x89PNG"));
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(ConvertTest, ABitmapConvertedToPngKeepsEveryPixelByPillow)
{
    MakeFolder(Folder);
    MakeFolder(QStringLiteral("C:\\out"));
    WritePattern(Folder + QStringLiteral("\\p.bmp"), 37, 23);
    WriteBytes(Folder + QStringLiteral("\\v.avi"), MakeAvi(8, 8, {Qt::red}));
    Start();
    Select({"v.avi", "p.bmp"});  // a focused video is skipped, not refused
    Convert(2, QStringLiteral("C:\\out"));
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\out")), QStringList{"p.png"});
    const std::vector<RgbImage> decoded = PillowDecode({Native(QStringLiteral("C:\\out\\p.png"))});
    // An ASSERT, since the lines below read the first decoded image.
    ASSERT_EQ(decoded.size(), 1u);
    // The expected pixels are drawn afresh in memory, not read back from the bitmap.
    const QImage expected = Pattern(37, 23);
    ASSERT_EQ(decoded[0].width, 37);
    ASSERT_EQ(decoded[0].height, 23);
    // Setting the alpha byte makes the drawn pixel opaque, so that the comparison turns on the
    // colours alone.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(decoded[0].At(x, y), expected.pixel(x, y) | 0xFF000000u) << x << ", " << y;
    EXPECT_EQ(SelectedNames(), QStringList{"p.bmp"});  // the video is not selected again
    EXPECT_EQ(RowNames(), (QStringList{"p.bmp", "v.avi"}));
}

// Values set in the preferences before the dialog opens must appear in it, and changes made in the
// dialog must reach the preferences at once, while it is still open.
TEST_F(ConvertTest, TheBarsAndTheBoxFollowThePreferencesBothWays)
{
    MakeFolder(Folder);
    WritePattern(Folder + QStringLiteral("\\p.bmp"), 4, 4);
    Start();
    preferences->EnsureContents();  // the controls are made on the dialog's first show
    preferences->TrackBar1->setValue(40);
    preferences->CheckBox2->setChecked(true);
    Select({"p.bmp"});
    dialogs->OnFormOf<TConvertForm>([this](TConvertForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Convert Image(s)"));
        EXPECT_EQ(f.TrackBar1->value(), 40);
        EXPECT_EQ(f.Label3->text(), QStringLiteral("40"));
        // The second bar was not set above, so this is its starting value; moving the bar to 2
        // below changes the label with it.
        EXPECT_EQ(f.Label6->text(), QStringLiteral("7"));
        EXPECT_TRUE(f.CheckBox1->isChecked());
        EXPECT_EQ(f.RadioItems->checkedId(), 1);
        f.TrackBar2->setValue(2);
        f.TrackBar1->setValue(70);
        f.CheckBox1->setChecked(false);
        EXPECT_EQ(f.Label6->text(), QStringLiteral("2"));
        EXPECT_EQ(preferences->TrackBar2->value(), 2);
        EXPECT_EQ(preferences->TrackBar1->value(), 70);
        EXPECT_FALSE(preferences->CheckBox2->isChecked());
        // Leaves without converting, so the folder keeps its one picture although the preferences
        // have changed.
        f.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton35Click")));
    EXPECT_EQ(FilesIn(Folder), QStringList{"p.bmp"});
}

}  // namespace
