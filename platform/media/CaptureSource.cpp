/*
 * Opens a capture device through the media library and asks it for frames by the time passed since
 * the opening.
 */
#include "platform/media/CaptureSource.h"

#include "platform/media/BitmapSink.h"
#include "platform/media/DeviceLibrary.h"
#include "platform/media/MediaClock.h"
#include "platform/media/MediaLibrary.h"

struct CaptureSource::State {
    std::unique_ptr<DeviceFrames> frames;
    int64_t openedAt = 0;  // clock time of the opening
};

// Braced initialisers run left to right, so the clock is read after the device has opened.
CaptureSource::CaptureSource(const CaptureDevice& device)
    : state_(std::make_unique<State>(State{CaptureMedia().OpenDevice(device, MediaClockScripted()), MediaClockNow()}))
{}

CaptureSource::~CaptureSource() = default;

bool CaptureSource::LatestFrame(TBitmap& frame)
{
    BitmapSink sink(frame);
    return state_->frames->LatestFrame(MediaClockNow() - state_->openedAt, sink);
}
