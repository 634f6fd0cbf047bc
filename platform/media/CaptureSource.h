#pragma once
// A video capture device while it is open: its latest frame, as the preview
// shows it and as the sample grabber hands it over (a 24-bit bitmap of the
// device's full frame size). Under the machine's clock a reader thread takes
// the frames as the device delivers them (a clip at its own rate); under a
// scripted clock the frames due by the script's time are read when asked for.

#include "platform/media/CaptureDevices.h"

#include <memory>

class TBitmap;

class CaptureSource {
public:
    // Opens the device; raises MediaError when it cannot be opened or gives no
    // pictures.
    explicit CaptureSource(const CaptureDevice& device);
    ~CaptureSource();
    CaptureSource(const CaptureSource&) = delete;
    CaptureSource& operator=(const CaptureSource&) = delete;

    // The latest frame; false while none has come.
    bool LatestFrame(TBitmap& frame);

private:
    struct State;
    std::unique_ptr<State> state_;
};
