// The video pane on its own, in each window's look: a clip made by ffmpeg,
// played by the scripted media clock, steps the seek bar and the duration;
// the end, Stop and Rewind bring it back; dragging the bar seeks; the sound
// level sets the volume by the window's law; "Full Screen" in the preview.
#include "main/shared/VideoPane.h"

#include "platform/media/MediaClock.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct LookCase {
    VideoPane::Look look;
    const char* pane;
    const char* strip;
    const char* rewind;
    const char* duration;
    int soundLevel;  // a level and the gain it plays at
    double gain;
};

const LookCase Looks[] = {
    {VideoPane::Look::Preview, "Panel25", "Panel26", "SpeedButton2", "Label7", 8000, 0.1},
    {VideoPane::Look::Viewer, "Panel5", "Panel6", "SpeedButton4", "Label3", 5000, 0.5},
};

class VideoPaneTest : public ::testing::TestWithParam<LookCase> {
protected:
    VideoPaneTest()
    {
        // Two seconds at 25 frames per second.
        RunTool(QStringLiteral("ffmpeg"),
                {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-t", "2", "-c:v", "mpeg4",
                 folder.native(QStringLiteral("clip.avi"))});
        clip = folder.path(QStringLiteral("clip.avi"));
        pane.resize(320, 280);
        pane.show();
    }
    ScriptedMediaClock clock;
    TempFolder folder;
    QString clip;
    VideoPane pane{GetParam().look};
};

TEST_P(VideoPaneTest, ThePartsCarryTheWindowsNames)
{
    const LookCase& c = GetParam();
    EXPECT_EQ(pane.objectName(), QString::fromLatin1(c.pane));
    EXPECT_EQ(pane.Strip()->objectName(), QString::fromLatin1(c.strip));
    EXPECT_EQ(pane.RewindButton()->objectName(), QString::fromLatin1(c.rewind));
    EXPECT_EQ(pane.Duration()->objectName(), QString::fromLatin1(c.duration));
    for (const char* name : {"VideoWindow1", "TrackBar", "btPlay", "btPause", "btStop", "SoundLevel"})
        EXPECT_NE(pane.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(pane.findChild<QToolButton*>(QStringLiteral("btFullScreen")) != nullptr,
              c.look == VideoPane::Look::Preview);
    EXPECT_EQ(pane.RewindButton()->toolTip(), QStringLiteral("Rewind"));
    EXPECT_EQ(pane.SoundLevel()->toolTip(), QStringLiteral("Sound Level"));
}

TEST_P(VideoPaneTest, PlayingStepsTheSeekBarUntilTheEnd)
{
    pane.Open(clip);
    EXPECT_TRUE(pane.Graph().Active());
    EXPECT_EQ(pane.Graph().RenderedFile(), clip);
    EXPECT_EQ(pane.Graph().State(), GraphState::Stopped);
    EXPECT_EQ(pane.SeekBar()->value(), 0);
    EXPECT_TRUE(pane.ClockRunning());

    pane.Play();
    clock.Advance(1000);
    pane.ClockTick();
    EXPECT_EQ(pane.SeekBar()->maximum(), 2000);
    EXPECT_EQ(pane.SeekBar()->value(), 1000);
    // The length as a time of day in the locale's long time format.
    EXPECT_EQ(pane.Duration()->text(), QStringLiteral("12:00:02 AM"));

    // Pause holds the place; the end stops the graph and the bar goes back to 0.
    pane.Pause();
    clock.Advance(300);
    pane.ClockTick();
    EXPECT_EQ(pane.SeekBar()->value(), 1000);
    pane.Play();
    clock.Advance(5000);
    pane.ClockTick();
    EXPECT_FALSE(pane.Graph().Active());
    EXPECT_EQ(pane.SeekBar()->value(), 0);
    EXPECT_FALSE(pane.ClockRunning());

    // Play after the end asks the window to show its entry again, then plays
    // from the start.
    int reopened = 0;
    pane.OnReopen = [&] {
        ++reopened;
        pane.Open(clip);
    };
    pane.Play();
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(pane.Graph().State(), GraphState::Playing);
    clock.Advance(400);
    pane.ClockTick();
    EXPECT_EQ(pane.SeekBar()->value(), 400);
    pane.Play();  // a graph still active is not shown again
    EXPECT_EQ(reopened, 1);
}

TEST_P(VideoPaneTest, StopRewindAndTheSeekBarsDrag)
{
    pane.Open(clip);
    pane.Play();
    clock.Advance(700);
    pane.ClockTick();
    ASSERT_EQ(pane.SeekBar()->value(), 700);

    // Dragging the bar seeks the graph.
    pane.SeekBar()->setSliderDown(true);
    pane.SeekBar()->setSliderPosition(1500);
    pane.SeekBar()->setSliderDown(false);
    EXPECT_EQ(pane.Graph().Position(), 1500);

    pane.StopButton()->click();
    EXPECT_EQ(pane.Graph().State(), GraphState::Stopped);
    EXPECT_TRUE(pane.Graph().Active());

    pane.RewindButton()->click();
    EXPECT_FALSE(pane.Graph().Active());
    EXPECT_EQ(pane.SeekBar()->value(), 0);

    pane.Open(clip);
    pane.Close();
    EXPECT_FALSE(pane.Graph().Active());
    EXPECT_TRUE(pane.Graph().RenderedFile().isEmpty());
    EXPECT_FALSE(pane.ClockRunning());
}

TEST_P(VideoPaneTest, TheSoundLevelSetsTheVolumeByTheWindowsLaw)
{
    pane.Open(clip);
    EXPECT_EQ(pane.SoundLevel()->value(), 10000);
    pane.SoundLevel()->setValue(GetParam().soundLevel);
    EXPECT_EQ(pane.Graph().Volume(), GetParam().soundLevel);
    EXPECT_NEAR(pane.Graph().Gain(), GetParam().gain, 1e-9);
    // A file opened again keeps the graph's volume on the bar.
    pane.Open(clip);
    EXPECT_EQ(pane.SoundLevel()->value(), GetParam().soundLevel);
}

INSTANTIATE_TEST_SUITE_P(Looks, VideoPaneTest, ::testing::ValuesIn(Looks),
                         [](const ::testing::TestParamInfo<LookCase>& info) {
                             return info.param.look == VideoPane::Look::Preview ? "Preview" : "Viewer";
                         });

TEST(VideoPaneFullScreen, TheButtonAndTheWindowsItemFollowTheMode)
{
    VideoPane pane(VideoPane::Look::Preview);
    pane.resize(320, 280);
    pane.show();
    std::vector<bool> told;
    pane.OnFullScreen = [&](bool full) { told.push_back(full); };
    pane.FullScreenButton()->click();
    EXPECT_TRUE(pane.VideoWindow()->isFullScreen());
    EXPECT_TRUE(pane.FullScreenButton()->isChecked());
    EXPECT_FALSE(pane.ToggleFullScreen());
    EXPECT_FALSE(pane.VideoWindow()->isFullScreen());
    EXPECT_FALSE(pane.FullScreenButton()->isChecked());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

}  // namespace
