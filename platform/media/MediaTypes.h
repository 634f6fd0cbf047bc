#pragma once
// The media types a capture device offers, as the capture dialog lists them:
// for a Video4Linux2 input every pixel format, frame size and frame interval
// it names; for a sound source or a synthetic device the one type it
// delivers. A type carries the options libavdevice opens the device with.

#include "platform/media/CaptureDevices.h"

#include <QString>
#include <utility>
#include <vector>

struct MediaType {
    QString Description;  // "YUYV 4:2:2, 640 x 480, 30 fps", "PCM, 44100 Hz, 16 bit, 2 channels"
    std::vector<std::pair<QString, QString>> Options;  // input options ("video_size", "640x480")
};

// The types of a device; empty when it cannot be opened.
std::vector<MediaType> MediaTypesOf(const CaptureDevice& device);
