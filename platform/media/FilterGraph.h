#pragma once
// The video graph the preview pane plays through: render a file, play, pause,
// stop, clear, a volume of 0..10000 and the position, over Qt Multimedia (in the
// module of PlaybackLibrary.h, loaded when a graph first becomes active or a
// video window is first shown). A graph
// is made active before it renders and inactive when playing is over; an
// inactive graph renders and plays nothing. Under a scripted media clock
// (MediaClock.h) the position moves with the script's time while playing, so
// tests meet the same frames on every run.

#include <QObject>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class FrameReader;
class QLabel;
class Playback;
class TBitmap;

// The window a graph shows its video in. The video surface inside is made when
// the window is first shown or a graph first plays into it, so that windows
// never shown never start the media back end. When Qt Multimedia's module
// cannot be loaded the window has no surface and shows why instead.
class TVideoWindow : public QWidget {
    Q_OBJECT
public:
    explicit TVideoWindow(QWidget* parent = nullptr);
    // The surface the video is drawn on, made on the first call; null when the
    // module cannot be loaded.
    QWidget* Surface();
    // Shows the window over the whole screen, or back in its place.
    void SetFullScreen(bool full);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* surface_ = nullptr;
    QLabel* why_ = nullptr;
    // Where the window was before it went full screen.
    Qt::WindowFlags placedFlags_;
    QRect placedGeometry_;
};

// How a volume of 0..10000 becomes the output's gain (0.0 .. 1.0).
enum class VolumeLaw {
    Linear,   // gain = volume / 10000
    Decibel,  // volume - 10000 is the level in hundredths of a decibel; 0 is silence
};
double VolumeToGain(int volume, VolumeLaw law);

enum class GraphState { Stopped, Paused, Playing };

class TFilterGraph : public QObject {
    Q_OBJECT
public:
    explicit TFilterGraph(QObject* parent = nullptr);
    ~TFilterGraph() override;

    // The window the video is shown in (nullptr: none).
    void SetVideoWindow(TVideoWindow* window);

    bool Active() const { return active_; }
    // Making a graph inactive stops it and forgets its file. When Qt
    // Multimedia's module cannot be loaded an active graph plays nothing (its
    // video window says why).
    void SetActive(bool active);
    // Stops and forgets the rendered file; the graph stays active.
    void ClearGraph();
    // Builds the graph for a file (a drive path). False when the graph is not
    // active or the file does not exist; a file that cannot be decoded shows nothing.
    bool RenderFile(const QString& fileName);
    const QString& RenderedFile() const { return file_; }

    void Play();
    void Pause();
    void Stop();
    GraphState State() const { return state_; }

    // 0..10000 under the graph's volume law (values outside are clamped).
    int Volume() const { return volume_; }
    void SetVolume(int volume);
    VolumeLaw Law = VolumeLaw::Decibel;
    // The gain the output plays at now.
    double Gain() const;

    // Milliseconds; the duration is 0 until the file's length is known.
    int64_t Position() const;
    int64_t Duration() const;
    void SetPosition(int64_t milliseconds);
    // True once playing has reached the end of the file.
    bool AtEnd() const;

    // The video window's current image: the rendered file's frame shown at the
    // position, as a 24-bit bitmap; false when there is none (no file, no
    // picture, a file that cannot be decoded).
    bool CurrentImage(TBitmap& image);

private:
    void applyVolume();
    // The frames of the rendered file, opened on first use; null when it has none
    // (FFmpeg cannot read it, or its module cannot be loaded).
    FrameReader* Frames();

    std::unique_ptr<FrameReader> frames_;
    bool framesTried_ = false;
    // Under a scripted clock: the position when playing last started or the
    // graph was sought, the clock's time then, and the file's length.
    int64_t scriptedBase_ = 0;
    int64_t scriptedSince_ = 0;
    int64_t scriptedDuration_ = 0;

    std::unique_ptr<Playback> player_;
    TVideoWindow* window_ = nullptr;
    QString file_;
    bool active_ = false;
    GraphState state_ = GraphState::Stopped;
    int volume_ = 10000;
};
