#pragma once
// Qt Multimedia (files played with their sound, and the surface video is shown
// on), kept in a module of its own ("pixvale_playback.so") so that it is mapped
// only when a video window is first shown or a file first played, never at
// start-up. The program reaches it through this interface of Qt's core and
// widget types; the module raises nothing.

#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// A player of one source with its sound output.
class Playback {
public:
    virtual ~Playback() = default;
    // A surface made by MakeVideoSurface, or null for none.
    virtual void SetVideoOutput(QWidget* surface) = 0;
    virtual void SetSource(const QUrl& source) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // The sound's gain, 0.0 to 1.0.
    virtual void SetVolume(float gain) = 0;
    // Milliseconds.
    virtual int64_t Position() const = 0;
    virtual int64_t Duration() const = 0;
    virtual void SetPosition(int64_t milliseconds) = 0;
    virtual bool Playing() const = 0;
    virtual bool Stopped() const = 0;
    // Whether playing has reached the end of the source.
    virtual bool AtEnd() const = 0;
    // Called each time playing starts, pauses or stops, with whether it stopped.
    virtual void OnStateChanged(std::function<void(bool stopped)> changed) = 0;
};

class PlaybackLibrary {
public:
    virtual std::unique_ptr<Playback> MakePlayback() = 0;
    // A video surface, a child of parent.
    virtual QWidget* MakeVideoSurface(QWidget* parent) = 0;

protected:
    ~PlaybackLibrary() = default;
};

// The library, the module loaded on first use. Raises Exception("The playback
// library cannot be loaded: <reason>").
PlaybackLibrary& Players();

// The module's one entry: a function that takes nothing and returns the library.
#define PIXVALE_PLAYBACK_LIBRARY "PixvalePlaybackLibrary"
