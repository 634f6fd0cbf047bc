#pragma once
// Records capture devices into an AVI file on threads of its own: the video
// input's frames kept as they come where AVI holds them (raw pictures, MJPEG,
// other codecs the muxer takes), else compressed to MJPEG; the sound source's
// 16-bit PCM samples unchanged. Frames follow each other in the order they
// came, numbered at the device's frame rate. The recorded time runs from the
// start to the stop: a frame is kept when it ends within it and the sound is
// cut at it, both by the devices' own time, so that how late a loaded machine
// reads them changes nothing (a 10-second recording at 30 frames a second
// keeps 300 frames); a clip read from a file plays at its own rate. The
// position is the time recorded. Stopping (or destroying the recorder)
// completes the file, also when a device was lost mid-way.

#include "platform/media/CaptureDevices.h"
#include "platform/media/MediaTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class TBitmap;

struct RecorderInput {
    CaptureDevice Device;
    std::optional<MediaType> Type;
};

class CaptureRecorder {
public:
    // Opens the devices (at least one) and creates the file (a native path);
    // raises MediaError when a step fails, leaving no file behind.
    CaptureRecorder(const QString& nativePath, const std::optional<RecorderInput>& video,
                    const std::optional<RecorderInput>& audio);
    ~CaptureRecorder();
    CaptureRecorder(const CaptureRecorder&) = delete;
    CaptureRecorder& operator=(const CaptureRecorder&) = delete;

    // Milliseconds recorded so far.
    int64_t Position() const;
    // The latest video frame as a 24-bit bitmap; false while none came.
    bool LatestFrame(TBitmap& frame);
    // Video frames written so far.
    int64_t FramesWritten() const;
    // Why a device stopped delivering before the end (empty while none did).
    QString Failure() const;
    // Ends the recorded time and completes the file once the frames of it
    // still to come are written (waiting at most a second for them); a second
    // call does nothing. Raises MediaError when the file cannot be completed.
    void Stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};
