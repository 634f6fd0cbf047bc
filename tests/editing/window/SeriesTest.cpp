// Series in One as a user meets it: the refusals, the blend saved under a free
// name, a blend value changed in the dialog, and a picture that cannot be read.
#include "EditingFixture.h"

#include "editing/masks/MeanForm.h"
#include "editing/roads/BatchRoad.h"
#include "platform/forms/Controls.h"
#include "tests/support/WindowControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace {

// Drives the command that blends the selected pictures into one, from the selection in the list to
// the saved file. Pictures are flat greys, so one pixel value is enough to check the arithmetic.
// The dialog loads its pictures in a timer handler, which the scripts call themselves before
// touching any control. BlendAndSave then lets the test adjust the form, presses save and answers
// the folder dialog; tests that save nothing script the form directly.
class SeriesTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        Make<TMeanForm>();
        MakeFolder(Folder);
    }
    void Grey(const char* name, int grey, int width = 6, int height = 4)
    {
        WritePicture(Folder + QStringLiteral("\\") + QString::fromLatin1(name), width, height,
                     QColor(grey, grey, grey));
    }
    // Runs the command: the timer's load, then the script, then Save To into folder.
    void BlendAndSave(const std::function<void(TMeanForm&)>& script, const QString& folder)
    {
        dialogs->OnFormOf<TMeanForm>([script](TMeanForm& f) {
            // Called directly instead of waiting for the timer, so the pictures are loaded before
            // script reads or changes the form.
            f.Timer1.OnTimer.get()();
            script(f);
            f.BitBtn8->click();
        });
        ChooseFolder(folder);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton13Click")));
    }
    int GreyOf(const QString& path, int x = 0, int y = 0) { return PixelOf(ReadImage(path), x, y).red(); }
};

TEST_F(SeriesTest, RefusesFewerThanTwoAndVideos)
{
    Grey("a.bmp", 10);
    Grey("b.bmp", 20);
    WriteBytes(Folder + QStringLiteral("\\v.avi"), MakeAvi(8, 8, {Qt::red}));
    ShowFolder(Folder);
    struct Case {
        QStringList selected;
        QString message;  // empty: nothing happens
    };
    // One picture is too few; two files pass the count but one is a video; an empty selection is
    // met with silence instead of the first message.
    const std::vector<Case> cases = {
        {{"a.bmp"}, QStringLiteral("     You must select two or more images!     ")},
        {{"a.bmp", "v.avi"}, VideoFilesRefusal},
        {{}, QString()},
    };
    for (const Case& c : cases) {
        const size_t before = dialogs->Messages().size();
        // Clears the rows the previous case left selected, so that the command really sees none.
        if (c.selected.isEmpty())
            for (int row = 0; row < form->RowCount(); ++row)
                form->SetRowSelected(row, false);
        else
            Select(c.selected);
        // True for a refusal too, so only the message count and text tell the cases apart.
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton13Click")));
        if (c.message.isEmpty()) {
            EXPECT_EQ(dialogs->Messages().size(), before) << c.selected.join(',').toStdString();
        } else {
            ASSERT_EQ(dialogs->Messages().size(), before + 1);
            EXPECT_EQ(dialogs->Messages().back().text, c.message);
        }
    }
    EXPECT_TRUE(dialogs->Forms().empty());
}

TEST_F(SeriesTest, BlendsIntoFreeNamesAndJoinsTheList)
{
    Grey("a.bmp", 100);
    Grey("b.bmp", 200);
    Grey("c.bmp", 0, 3, 9);  // stretched to the first picture's size
    ShowFolder(Folder);
    Select({"a.bmp", "b.bmp"});
    QString loaded;
    // loaded is written through a reference while BlendAndSave runs, and is read only after it
    // returns.
    BlendAndSave([&](TMeanForm& f) { loaded = f.Label1->text(); }, Folder);
    EXPECT_EQ(loaded, QStringLiteral("2 images loaded"));
    // (100 + 200) / 2 = 150 at the value the dialog opens with; (5, 3) is the far corner of the 6
    // x 4 result.
    EXPECT_EQ(GreyOf(Folder + QStringLiteral("\\Blend Images.bmp"), 5, 3), 150);
    EXPECT_EQ(SelectedNames(), QStringList{"Blend Images.bmp"});
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());

    // Three, the value changed on the bar: every step from the loaded pictures.
    Select({"a.bmp", "b.bmp", "c.bmp"});
    BlendAndSave(
        [](TMeanForm& f) {
            f.BlendBar->setValue(240);
            // Released twice at the same value: the second pass must still end at the grey that
            // one pass gives.
            f.BlendBarMouseUp(Qt::LeftButton);
            f.BlendBarMouseUp(Qt::LeftButton);
            EXPECT_EQ(f.Label2->text(), QStringLiteral("240"));
        },
        Folder);
    // a·b at 240 is 106, then with c: Round(0.941 × 106) = 100.
    const QImage three = ReadImage(Folder + QStringLiteral("\\Blend Images1.bmp"));
    // The third picture is 3 x 9, yet the result keeps the 6 x 4 of the first.
    EXPECT_EQ(three.size(), QSize(6, 4));
    EXPECT_EQ(PixelOf(three, 2, 2), QColor(100, 100, 100));
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(SeriesTest, ShadowEffectMakesAPictureOfTheFirstSize)
{
    Grey("a.bmp", 100);
    // Wider and lower than the first picture, so a result sized by the second would fail both size
    // checks.
    Grey("b.bmp", 200, 12, 2);
    ShowFolder(Folder);
    Select({"a.bmp", "b.bmp"});
    dialogs->OnFormOf<TMeanForm>([](TMeanForm& f) {
        f.Timer1.OnTimer.get()();
        f.ShadowCheckBox->click();
        EXPECT_EQ(f.Image1->Picture.Width(), 6);
        EXPECT_EQ(f.Image1->Picture.Height(), 4);
        EXPECT_TRUE(f.BitBtn8->isEnabled());
        // Leaves without saving, so the folder must hold just the two sources at the end.
        f.BitBtn3->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton13Click")));
    EXPECT_EQ(FilesIn(Folder), (QStringList{"a.bmp", "b.bmp"}));
}

TEST_F(SeriesTest, AnUnreadablePictureIsReportedOnceAndTheDialogStaysUsable)
{
    Grey("a.bmp", 100);
    // Starts with the BM signature of a bitmap but has no valid header after it, so the file is
    // listed by name and fails when it is decoded.
    WriteBytes(Folder + QStringLiteral("\\b.bmp"), QByteArray("BM this is no bitmap"));
    ShowFolder(Folder);
    Select({"a.bmp", "b.bmp"});
    dialogs->OnFormOf<TMeanForm>([](TMeanForm& f) {
        f.Timer1.OnTimer.get()();
        // The timer must be off after the failed load, or it would try again and report the same
        // error a second time.
        EXPECT_FALSE(f.Timer1.Enabled);
        EXPECT_FALSE(f.BitBtn8->isEnabled());
        EXPECT_TRUE(f.Gauge1->isHidden());
        EXPECT_EQ(f.Panel1->Caption(), QString());
        f.BitBtn8->click();  // off: nothing happens
        f.BitBtn3->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton13Click")));
    // One message for the whole visit, counting the click on the disabled save button.
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Forms().back().result, mrCancel);
    EXPECT_EQ(FilesIn(Folder), (QStringList{"a.bmp", "b.bmp"}));
}

}  // namespace
