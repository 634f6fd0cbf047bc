// Capture as images: the device list, pictures kept at the device's size and
// previewed reduced and centred, a picture per tick of the automatic clock
// that is the synthetic device's frame due then, and the clock's stop.

#include "CaptureFixture.h"

#include "acquire/capture/VideoCapAsImages.h"
#include "platform/graphics/Canvas.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

class CaptureImagesTest : public CaptureFixture {
protected:
    // The script has to be registered before the command, because the command shows the dialog the
    // script acts on.
    void RunCapture(const std::function<void(TVideoCapAsImagesForm&)>& script)
    {
        dialogs->OnFormOf<TVideoCapAsImagesForm>(script);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton134Click")));
    }
    static void Choose(TVideoCapAsImagesForm& f, int row)
    {
        // Selecting a row from code is followed by the click handler, called by hand, as a mouse
        // click would do both.
        f.ListBox1->setCurrentRow(row);
        f.ListBox1Click();
    }
};

TEST_F(CaptureImagesTest, WithoutDevicesTheListSaysSoAndNothingIsTaken)
{
    ShowDevices("");
    RunCapture([&](TVideoCapAsImagesForm& f) {
        ASSERT_EQ(f.ListBox1->count(), 1);
        EXPECT_EQ(f.ListBox1->item(0)->text(), "No Devices");
        EXPECT_FALSE(f.btSnap->isEnabled());  // nothing to take a snapshot of
        Choose(f, 0);
        EXPECT_FALSE(f.btSnap->isEnabled());
        // Called directly although the button is disabled, so the handler itself has to cope with
        // having no device.
        f.btSnapClick();
        EXPECT_TRUE(Door(*form).TakenSnapshots()->empty());
        EXPECT_EQ(f.Label1->text(), "");
        // The clock of the dialog runs even when there is no device to show.
        EXPECT_TRUE(f.Timer2.Enabled);
        f.BitBtn8->click();
    });
    EXPECT_TRUE(dialogs->Messages().empty());
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")), QStringList{"clip.avi"});
}

TEST_F(CaptureImagesTest, PicturesKeepTheDeviceSizeAndArePreviewedReducedAndCentred)
{
    // The third entry names a source ffmpeg does not have. It is left out of the list, which is
    // why two rows are expected from three entries.
    ShowDevices("Wide=lavfi:testsrc2=size=640x480:rate=25;Pal=lavfi:testsrc2=size=720x576:rate=25;"
                "Broken=lavfi:nosuchsource");
    RunCapture([&](TVideoCapAsImagesForm& f) {
        ASSERT_EQ(f.ListBox1->count(), 2);
        EXPECT_EQ(f.ListBox1->item(1)->text(), "Pal");
        EXPECT_FALSE(f.btSnap->isEnabled());
        Choose(f, 0);
        EXPECT_TRUE(f.btSnap->isEnabled());
        f.btSnapClick();
        Choose(f, 1);
        f.btSnapClick();
        // One picture from each of the two devices: changing the device keeps the pictures already
        // taken.
        ASSERT_EQ(Door(*form).TakenSnapshots()->size(), 2u);
        EXPECT_EQ(Door(*form).TakenSnapshots()->at(0).Picture->Width(), 640);
        EXPECT_EQ(Door(*form).TakenSnapshots()->at(0).Picture->Height(), 480);
        EXPECT_EQ(Door(*form).TakenSnapshots()->at(1).Picture->Width(), 720);
        EXPECT_TRUE(Door(*form).TakenSnapshots()->at(1).Caption.startsWith("Image_2_"));
        EXPECT_EQ(f.Label1->text(), "Image(s): 2");
        // The 720 x 576 picture shows 300 x 240 from x 10; the sides stay black.
        const QImage shown = f.Image1->Picture.Bitmap().ToQImage();
        // 576 rows reduced to 240 make 720 x 240 / 576 = 300 columns, and (320 - 300) / 2 = 10.
        // The picture covers columns 10 to 309, so 9 and 310 are the nearest black columns on
        // either side.
        EXPECT_EQ(PixelOf(shown, 9, 120), QColor(0, 0, 0));
        EXPECT_EQ(PixelOf(shown, 310, 120), QColor(0, 0, 0));
        EXPECT_NE(PixelOf(shown, 160, 120), QColor(0, 0, 0));
        f.ModalResult = mrCancel;
    });
}

TEST_F(CaptureImagesTest, EachTickOfTheAutomaticClockTakesTheFrameDueThen)
{
    const QString graph = QStringLiteral("testsrc2=size=160x120:rate=25,format=bgr24");
    ShowDevices("Cam=lavfi:" + graph.toLatin1());
    // Thirty frames are enough: the highest index read below is 5 x 4 = 20.
    const QStringList expected = FrameMd5sOf({"-f", "lavfi", "-i", graph, "-frames:v", "30"});
    MakeFolder(QStringLiteral("C:\\other"));
    RunCapture([&](TVideoCapAsImagesForm& f) {
        Choose(f, 0);
        // The automatic mode takes the manual button away; the handler is called by hand after the
        // radio button is set.
        f.GrabMode[1]->setChecked(true);
        f.GrabModeClick();
        EXPECT_FALSE(f.btSnap->isEnabled());
        f.SpinEdit1->setValue(200);
        EXPECT_EQ(f.Timer1.Interval, 200);
        f.btAutoSnapClick();
        EXPECT_TRUE(f.Timer1.Enabled);
        // Advancing the scripted clock does not run the timer's handler, so each tick is an
        // advance followed by a direct call.
        for (int tick = 0; tick < 4; ++tick) {
            clock->Advance(200);
            f.Timer1Timer();
        }
        ASSERT_EQ(Door(*form).TakenSnapshots()->size(), 4u);
        for (int i = 0; i < 4; ++i) {
            // At 25 frames a second a tick of 200 ms spans 5 frames, so the ticks at 200, 400, 600
            // and 800 ms take frames 5, 10, 15 and 20. Frame 0 is not among them.
            EXPECT_EQ(PixelsMd5(*Door(*form).TakenSnapshots()->at(size_t(i)).Picture), expected[5 * (i + 1)]) << i;
            EXPECT_TRUE(
                Door(*form).TakenSnapshots()->at(size_t(i)).Caption.startsWith(QStringLiteral("Image_%1_").arg(i + 1)));
        }
        // Stopping the automatic run also stops Timer2, which the second showing has to start
        // again.
        f.btStopAutoClick();
        EXPECT_FALSE(f.Timer1.Enabled);
        EXPECT_FALSE(f.Timer2.Enabled);
        ChooseFolder(QStringLiteral("C:\\other"));
        f.BitBtn8->click();
    });
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\other")).size(), 4);
    // Shown again, the clock runs.
    RunCapture([&](TVideoCapAsImagesForm& f) { EXPECT_TRUE(f.Timer2.Enabled); });
}

TEST_F(CaptureImagesTest, ADeviceThatCannotOpenSaysWhyAndTheDialogStaysUsable)
{
    // A file stands in for a device here, because a file can be listed first and then deleted.
    TempFolder elsewhere;
    const QString clip = elsewhere.native(QStringLiteral("c.avi"));
    RunTool(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48", "-t", "1", clip});
    ShowDevices("Clip=file:" + QFile::encodeName(clip) + ";Cam=lavfi:testsrc2=size=64x48");
    RunCapture([&](TVideoCapAsImagesForm& f) {
        ASSERT_EQ(f.ListBox1->count(), 2);
        QFile::remove(clip);  // unplugged after the list was made
        Choose(f, 0);
        f.btSnapClick();
        EXPECT_TRUE(Door(*form).TakenSnapshots()->empty());
        Choose(f, 1);
        f.btSnapClick();
        EXPECT_EQ(Door(*form).TakenSnapshots()->size(), 1u);
    });
    // The single message comes from the choice of the missing device; the snapshot tried after it
    // adds none. $FFFFFFFE is -2 in 32 bits, the negated ENOENT that ffmpeg returns for a file
    // that is not there.
    EXPECT_EQ(MessageTexts(), QStringList{"Clip: the device cannot be opened. Err: $FFFFFFFE"});
}
