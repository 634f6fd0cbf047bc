#pragma once
// The video pane the main window's preview and the viewer play ".avi" files
// in: the video window above a strip with the transport buttons (play, pause,
// stop, rewind), the seek bar that follows the graph every 40 ms with the
// duration beside it, the sound level and, in the preview, "Full Screen". The
// pane owns its video graph and its clock; each window names the pane's
// controls as it names its own. The pane starts hidden and fills its
// background with its palette's window colour, which the window chooses.

#include "platform/forms/Timer.h"
#include "platform/media/FilterGraph.h"

#include <QWidget>
#include <functional>

class QLabel;
class QSlider;
class QToolButton;

class VideoPane : public QWidget {
    Q_OBJECT
public:
    // The preview's pane ("Panel25") lays the video window, the seek bar and a
    // light strip ("Panel26") of small buttons with "Full Screen" and the
    // duration ("Label7") in a column, its sound level in decibels. The
    // viewer's box ("Panel5") is placed by the viewer: the video window above
    // a strip ("Panel6", 44 high) that holds the seek bar among plain buttons
    // taking no focus and the duration ("Label3"), its sound level linear.
    enum class Look { Preview, Viewer };
    explicit VideoPane(Look look, QWidget* parent = nullptr);
    ~VideoPane() override;
    VideoPane(const VideoPane&) = delete;
    VideoPane& operator=(const VideoPane&) = delete;

    TFilterGraph& Graph() { return graph_; }
    TVideoWindow* VideoWindow() const { return window_; }  // "VideoWindow1"
    QWidget* Strip() const { return strip_; }
    QSlider* SeekBar() const { return seekBar_; }  // "TrackBar"
    QToolButton* PlayButton() const { return play_; }
    QToolButton* PauseButton() const { return pause_; }
    QToolButton* StopButton() const { return stop_; }
    QToolButton* RewindButton() const { return rewind_; }
    QToolButton* FullScreenButton() const { return fullScreen_; }  // null in the viewer
    QSlider* SoundLevel() const { return soundLevel_; }
    QLabel* Duration() const { return duration_; }

    // Play finds no file rendered: the window shows its focused entry again
    // (which opens the file when it is a video).
    std::function<void()> OnReopen;
    // The full-screen mode changed to the value given.
    std::function<void(bool full)> OnFullScreen;

    // Renders path (a drive path) from the start, stopped, with the seek bar
    // at 0 and its clock running; the sound level takes the graph's volume.
    void Open(const QString& path);
    // Lets the file go: the clock stops, the graph is made inactive and cleared.
    void Close();
    // The transport: Play renders the file again when the graph was made
    // inactive (by Rewind or the end of the file) and starts the clock.
    void Play();
    void Pause();
    void Stop();
    void Rewind();
    // The graph's volume := the sound level (0..10000).
    void ApplySoundLevel();
    // One step of the seek bar: it follows the graph's position and the
    // duration shows the length in the locale's long time format; at the end
    // of the file the graph stops, is made inactive and the bar goes back to 0,
    // so that the next Play starts from the start, and the clock stops.
    void ClockTick();
    bool ClockRunning() const { return clock_.Enabled; }
    // Toggles the video window's full-screen mode; returns the new mode.
    bool ToggleFullScreen();

private:
    TFilterGraph graph_;
    TTimer clock_;
    TVideoWindow* window_;
    QWidget* strip_;
    QSlider* seekBar_;
    QToolButton* play_;
    QToolButton* pause_;
    QToolButton* stop_;
    QToolButton* rewind_;
    QToolButton* fullScreen_ = nullptr;
    QSlider* soundLevel_;
    QLabel* duration_;
};
