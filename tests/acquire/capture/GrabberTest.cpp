// The frames grabber: its window fitted to the video, snapshots that are the
// clip's frames at their positions as ffmpeg decodes them, the modes, the
// episode marker and the end of an automatic run.

#include "CaptureFixture.h"

#include "platform/classes/Texts.h"
#include "platform/media/DSTrackBar.h"
#include "tests/main/window/MainDoor.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVideoWidget>

namespace {

// Counts from midnight and formats with the program's own TimeToStr, so the expected texts follow
// its time format whatever that is.
QString TimeText(int milliseconds) { return TimeToStr(QTime(0, 0).addMSecs(milliseconds)); }

}  // namespace

class GrabberTest : public CaptureFixture {};

TEST_F(GrabberTest, TheVideoWindowKeepsTheClipsShapeCentredInItsPanel)
{
    // The panel is 320 x 240. The 480 x 640 clip fills the height: 480 x 240 / 640 = 180 wide, at
    // (320 - 180) / 2 = 70. The 800 x 400 clip fills the width: 320 x 400 / 800 = 160 high, at
    // (240 - 160) / 2 = 40.
    const struct {
        const char* name;
        QRect window;
    } cases[] = {{"tall.avi", QRect(70, 0, 180, 240)}, {"wide.avi", QRect(0, 40, 320, 160)}};
    // Written before ShowClip, which shows the folder, so that both clips are there to be
    // selected.
    WriteClip(QStringLiteral("800x400"), QStringLiteral("wide.avi"));
    ShowClip(QStringLiteral("480x640"), QStringLiteral("tall.avi"));
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        Select({name});
        QRect window;
        RunGrabber([&](TSimpleGrabberForm& f) {
            window = f.VideoWindow1->geometry();
            EXPECT_EQ(f.Label3->text(), "File: C:\\photos\\" + name);
        });
        EXPECT_EQ(window, c.window) << c.name;
    }
}

TEST_F(GrabberTest, SnapshotsAreTheFramesAtTheirPositionsCaptionedWithTheTime)
{
    ShowClip(QStringLiteral("320x240"));
    RunGrabber([&](TSimpleGrabberForm& f) {
        EXPECT_EQ(f.Edit1->text(), "Image");
        f.btSnapClick();  // the rendered video shows its first frame
        SnapAt(f, 1000);
        SnapAt(f, 1479);
        EXPECT_EQ(f.Label2->text(), "Current Position: " + TimeText(1479));
        EXPECT_EQ(f.Label1->text(), "Duration: " + TimeText(2000));
        ASSERT_EQ(Door(*form).TakenSnapshots()->size(), 3u);
        const int positions[] = {0, 1000, 1479};
        // A frame lasts 40 ms: 1000 / 40 = 25, and 1479 / 40 = 36.975 gives 36. Frame 36 stays on
        // show until 1480 ms, so the position is rounded down, not to the nearest frame.
        const int frames[] = {0, 25, 36};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Door(*form).TakenSnapshots()->at(i).Caption, "clip.avi_" + TimeText(positions[i]));
            EXPECT_EQ(PixelsMd5(*Door(*form).TakenSnapshots()->at(i).Picture), frameMd5s[frames[i]]);
        }
        EXPECT_EQ(f.Label7->text(), "Image(s): 3");
        f.ModalResult = mrCancel;
    });
    // Once the dialog has closed the list itself is gone, not merely empty.
    EXPECT_EQ(Door(*form).TakenSnapshots(), nullptr);
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")), QStringList{"clip.avi"});
}

TEST_F(GrabberTest, TwoHundredSnapshotsAtMostAndAModeChangeDropsThem)
{
    ShowClip(QStringLiteral("64x48"));
    RunGrabber([&](TSimpleGrabberForm& f) {
        SnapAt(f, 100);
        // With the picture from SnapAt this makes 206 requests; those past 200 are dropped without
        // an error.
        for (int i = 0; i < 205; ++i)
            f.btSnapClick();
        EXPECT_EQ(Door(*form).TakenSnapshots()->size(), 200u);
        EXPECT_EQ(f.Label7->text(), "Image(s): 200");
        // SetGrabMode chooses the mode and GrabModeClick runs the handler that acts on it. That
        // handler empties the list and resets the count, while the list itself stays for as long
        // as the dialog is open.
        f.SetGrabMode(TSimpleGrabberForm::AutomaticFrames);
        f.GrabModeClick();
        EXPECT_TRUE(Door(*form).TakenSnapshots()->empty());
        EXPECT_EQ(Door(*form).SnapshotsTaken(), 0);
        EXPECT_EQ(f.Label7->text(), "");
        EXPECT_FALSE(f.btSnap->isEnabled());
        EXPECT_TRUE(f.btAutoSnap->isEnabled());
        // A run by frames takes its setting from ComboBox2, a run by time from SpinEdit1, so one
        // of the two is disabled.
        EXPECT_TRUE(f.ComboBox2->isEnabled());
        EXPECT_FALSE(f.SpinEdit1->isEnabled());
    });
}

TEST_F(GrabberTest, AnAutomaticRunOverAMarkedEpisodeTakesItsFramesAndEndsWithTheVideo)
{
    ShowClip(QStringLiteral("64x48"));
    RunGrabber([&](TSimpleGrabberForm& f) {
        f.SetGrabMode(TSimpleGrabberForm::AutomaticFrames);
        f.GrabModeClick();
        f.CheckBox1->setChecked(true);
        // Marking an episode holds back the automatic start until its end has been set.
        f.CheckBox1Click();
        EXPECT_TRUE(f.Shape1->isVisibleTo(&f));
        EXPECT_FALSE(f.btAutoSnap->isEnabled());
        f.btPlayClick();
        clock->Advance(500);
        f.TrackBar->Step();
        // 500 x 303 / 2000 = 75.75, rounded to 76, plus 9 gives the left edge 85. Until the
        // beginning is set the marker is one pixel wide and follows the position.
        EXPECT_EQ(f.Shape1->geometry(), QRect(85, 0, 1, 8));  // Round(500 x 303 / 2000) + 9
        f.btEpBeginClick();
        clock->Advance(500);
        f.TrackBar->Step();
        // 1000 x 303 / 2000 = 151.5, rounded to 152; 152 - 85 + 10 = 77. The left edge now stays
        // and the width grows.
        EXPECT_EQ(f.Shape1->geometry(), QRect(85, 0, 77, 8));  // Round(1000 x 303 / 2000) - 85 + 10
        f.btEpEndClick();
        EXPECT_TRUE(f.btAutoSnap->isEnabled());
        // Back to the start, so that the run has to pass over the part before the episode without
        // taking anything.
        f.btRewindClick();
        f.btAutoSnapClick();
        // The limit of 100 steps is 4000 ms, twice the clip, so a run that does not end fails the
        // test instead of hanging it.
        for (int step = 0; step < 100 && f.AutoRunning; ++step) {
            clock->Advance(40);
            f.TrackBar->Step();
        }
        EXPECT_FALSE(f.AutoRunning);
        EXPECT_FALSE(f.FilterGraph1.Active());
        EXPECT_TRUE(f.btAutoSnap->isEnabled());
        EXPECT_FALSE(f.btStopAuto->isEnabled());
        EXPECT_EQ(f.Label1->text(), "");
        // The marked episode survives the end of the run, though the graph is closed and the
        // duration text cleared.
        EXPECT_EQ(f.Shape1->geometry(), QRect(85, 0, 77, 8));
        // 520, 560 ... 1000 ms: the frames 13, 14 ... 25.
        ASSERT_EQ(Door(*form).TakenSnapshots()->size(), 13u);
        // After the rewind the steps fall on multiples of 40 ms. 480 lies before the episode's
        // beginning at 500, so 520 is the first position inside it; the end at 1000 is included,
        // which makes (1000 - 520) / 40 + 1 = 13 pictures.
        for (int i = 0; i < 13; ++i) {
            EXPECT_EQ(Door(*form).TakenSnapshots()->at(size_t(i)).Caption, "clip.avi_" + TimeText(520 + 40 * i));
            EXPECT_EQ(PixelsMd5(*Door(*form).TakenSnapshots()->at(size_t(i)).Picture), frameMd5s[13 + i]);
        }
    });
}

TEST_F(GrabberTest, TimeIntervalSnapshotsFollowTheSpinEditAndStopAutomaticKeepsTheFrames)
{
    ShowClip(QStringLiteral("64x48"));
    RunGrabber([&](TSimpleGrabberForm& f) {
        f.SetGrabMode(TSimpleGrabberForm::AutomaticInterval);
        f.GrabModeClick();
        EXPECT_TRUE(f.SpinEdit1->isEnabled());
        EXPECT_FALSE(f.ComboBox2->isEnabled());
        f.btAutoSnapClick();
        clock->Advance(40);
        f.TrackBar->Step();
        // The first step takes a picture at 40 ms, and the timer then waits the whole interval of
        // 1000 ms.
        EXPECT_EQ(f.TrackBar->TimerInterval(), 1000);
        f.SpinEdit1->setValue(2);
        // A new value puts the timer back to 40 ms, so the change takes effect at the next step
        // and not after the old wait. That step, at 1000 ms, takes the second picture and sets the
        // wait to 2 x 1000.
        EXPECT_EQ(f.TrackBar->TimerInterval(), 40);
        clock->Advance(960);
        f.TrackBar->Step();
        EXPECT_EQ(f.TrackBar->TimerInterval(), 2000);
        f.btStopAutoClick();
        // Playing on to 1400 ms after the stop adds nothing; the two pictures taken before it
        // stay.
        clock->Advance(400);
        f.TrackBar->Step();
        EXPECT_EQ(Door(*form).TakenSnapshots()->size(), 2u);
        EXPECT_TRUE(f.btAutoSnap->isEnabled());
        EXPECT_EQ(PixelsMd5(*Door(*form).TakenSnapshots()->at(1).Picture), frameMd5s[25]);
    });
}
