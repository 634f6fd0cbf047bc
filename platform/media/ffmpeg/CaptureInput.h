#pragma once
// Opening a capture device through libavdevice, for the capture sources and
// the recorder: the device's input with the options of a chosen media type,
// paced in real time when it is a filter graph and paced is set (the clock is
// the machine's), and reads that give up once stopping is set.

#include "platform/media/CaptureDevices.h"
#include "platform/media/MediaTypes.h"
#include "platform/media/ffmpeg/FfmpegHandles.h"

#include <atomic>

// kind tells the pacing filter a filter graph gets (realtime or arealtime).
InputHandle OpenCaptureInput(const CaptureDevice& device, CaptureKind kind, const MediaType* type, bool paced,
                             std::atomic<bool>& stopping);
