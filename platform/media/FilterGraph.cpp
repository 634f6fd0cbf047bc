/*
 * Plays a media file in a video window and reports its position, duration and current picture.
 * SetActive creates the player, RenderFile gives it a file, and Play, Pause and Stop then move the
 * state. Under the machine's clock the player supplies the times; under a scripted clock it is
 * never started, and the position is computed from the scripted fields. Still pictures come from a
 * separate FrameReader, opened on demand.
 */
#include "platform/media/FilterGraph.h"

#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/media/FrameReader.h"
#include "platform/media/MediaClock.h"
#include "platform/media/MediaError.h"
#include "platform/media/PlaybackLibrary.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

double VolumeToGain(int volume, VolumeLaw law)
{
    volume = std::clamp(volume, 0, 10000);
    // Zero must be silent, but the decibel formula would still give -100 dB, a gain of 0.00001.
    if (volume == 0)
        return 0.0;
    if (law == VolumeLaw::Linear)
        return volume / 10000.0;
    // Each 100 steps below 10000 take off one decibel: 8000 gives -20 dB, a gain of 0.1, where the
    // linear law gives 0.8.
    const double decibels = (volume - 10000) / 100.0;
    return std::pow(10.0, decibels / 20.0);
}

TVideoWindow::TVideoWindow(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWidget* TVideoWindow::Surface()
{
    // Tried once: after a failure the label exists, so later calls return null without another
    // attempt.
    if (!surface_ && !why_) {
        try {
            surface_ = Players().MakeVideoSurface(this);
            layout()->addWidget(surface_);
        } catch (const Exception& error) {
            why_ = new QLabel(error.Message(), this);
            why_->setObjectName(QStringLiteral("PlaybackMissing"));
            why_->setWordWrap(true);
            layout()->addWidget(why_);
        }
    }
    return surface_;
}

void TVideoWindow::SetFullScreen(bool full)
{
    if (full == isFullScreen())
        return;
    if (full) {
        // Only a top-level window can fill the screen, so the widget becomes one for the time
        // being; its flags and geometry are kept for the way back.
        placedFlags_ = windowFlags();
        placedGeometry_ = geometry();
        setWindowFlags(placedFlags_ | Qt::Window);
        showFullScreen();
    } else {
        setWindowFlags(placedFlags_);
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        setGeometry(placedGeometry_);
        // Changing the window flags hides the widget, so it has to be shown again.
        show();
    }
}

void TVideoWindow::showEvent(QShowEvent* event)
{
    Surface();
    QWidget::showEvent(event);
}

TFilterGraph::TFilterGraph(QObject* parent) : QObject(parent) {}

TFilterGraph::~TFilterGraph()
{
    if (player_)
        player_->Stop();
}

void TFilterGraph::SetVideoWindow(TVideoWindow* window)
{
    window_ = window;
    if (player_)
        player_->SetVideoOutput(window_ ? window_->Surface() : nullptr);
}

void TFilterGraph::SetActive(bool active)
{
    if (active == active_)
        return;
    if (active) {
        try {
            player_ = Players().MakePlayback();
        } catch (const Exception&) {
            // The video window shows why.
        }
        // Without a player the graph still becomes active: RenderFile accepts files and
        // CurrentImage can read them, while Play and Pause do nothing.
        if (player_) {
            player_->SetVideoOutput(window_ ? window_->Surface() : nullptr);
            player_->OnStateChanged([this](bool stopped) {
                // Only the player's stop is taken over here; playing and paused are set by the
                // methods that ask for them.
                if (stopped)
                    state_ = GraphState::Stopped;
            });
            applyVolume();
        }
    } else {
        if (player_) {
            player_->Stop();
            player_->SetVideoOutput(nullptr);
        }
        player_.reset();
        file_.clear();
        frames_.reset();
        framesTried_ = false;
        scriptedBase_ = scriptedDuration_ = 0;
        state_ = GraphState::Stopped;
    }
    active_ = active;
}

void TFilterGraph::ClearGraph()
{
    if (player_) {
        player_->Stop();
        player_->SetSource(QUrl());
    }
    file_.clear();
    frames_.reset();
    framesTried_ = false;
    scriptedBase_ = scriptedDuration_ = 0;
    state_ = GraphState::Stopped;
}

bool TFilterGraph::RenderFile(const QString& fileName)
{
    if (!active_ || !FileExists(fileName))
        return false;
    // Clearing first also resets framesTried_, so that Frames opens the new file and not the
    // previous one's reader.
    ClearGraph();
    file_ = fileName;
    if (MediaClockScripted()) {
        // The scripted duration comes from the frame reader; it stays 0 when the file cannot be
        // opened, which holds the position at 0.
        if (FrameReader* frames = Frames())
            scriptedDuration_ = frames->Duration();
        return true;
    }
    if (player_)
        player_->SetSource(QUrl::fromLocalFile(ToNativePath(fileName)));
    return true;
}

void TFilterGraph::Play()
{
    if (!player_ || file_.isEmpty())
        return;
    // Position still needs the old start time and state, so the base is taken before either
    // changes. Calling Play while playing therefore continues without a jump.
    scriptedBase_ = Position();
    scriptedSince_ = MediaClockNow();
    if (!MediaClockScripted())
        player_->Play();
    state_ = GraphState::Playing;
}

void TFilterGraph::Pause()
{
    if (!player_ || file_.isEmpty())
        return;
    // Must precede the state change: once paused, Position returns the base itself, without the
    // time played since.
    scriptedBase_ = Position();
    if (!MediaClockScripted())
        player_->Pause();
    state_ = GraphState::Paused;
}

void TFilterGraph::Stop()
{
    if (player_)
        player_->Stop();
    scriptedBase_ = 0;
    state_ = GraphState::Stopped;
}

void TFilterGraph::SetVolume(int volume)
{
    volume_ = std::clamp(volume, 0, 10000);
    applyVolume();
}

double TFilterGraph::Gain() const { return VolumeToGain(volume_, Law); }

void TFilterGraph::applyVolume()
{
    if (player_)
        player_->SetVolume(float(Gain()));
}

int64_t TFilterGraph::Position() const
{
    if (!MediaClockScripted())
        return player_ ? player_->Position() : 0;
    if (state_ != GraphState::Playing)
        return scriptedBase_;
    // With a base of 2000, started at 5000 and a clock now at 5700, the position is 2700, held at
    // the duration.
    return std::min(scriptedBase_ + MediaClockNow() - scriptedSince_, scriptedDuration_);
}

int64_t TFilterGraph::Duration() const
{
    if (MediaClockScripted())
        return scriptedDuration_;
    return player_ ? player_->Duration() : 0;
}

void TFilterGraph::SetPosition(int64_t milliseconds)
{
    scriptedBase_ = std::clamp<int64_t>(milliseconds, 0, scriptedDuration_);
    // Restarts the count from the new base; otherwise the time played before the seek would be
    // added again.
    scriptedSince_ = MediaClockNow();
    if (player_ && !MediaClockScripted())
        player_->SetPosition(milliseconds);
}

FrameReader* TFilterGraph::Frames()
{
    // One attempt per file: a file that failed to open is not tried again on each picture request.
    if (!framesTried_ && !file_.isEmpty()) {
        framesTried_ = true;
        try {
            frames_ = std::make_unique<FrameReader>(ToNativePath(file_));
        } catch (const MediaError&) {
            frames_.reset();
        } catch (const Exception&) {
            frames_.reset();
        }
    }
    return frames_.get();
}

bool TFilterGraph::CurrentImage(TBitmap& image)
{
    FrameReader* frames = Frames();
    if (!frames)
        return false;
    try {
        return frames->FrameAt(Position(), image);
    } catch (const MediaError&) {
        return false;
    }
}

bool TFilterGraph::AtEnd() const
{
    // Reaching the end leaves the scripted state at Playing, so the end is told from the position;
    // a paused or stopped graph is not at its end.
    if (MediaClockScripted())
        return player_ && !file_.isEmpty() && state_ == GraphState::Playing && Position() >= scriptedDuration_;
    return player_ && player_->AtEnd();
}
