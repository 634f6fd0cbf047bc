#pragma once
// libavdevice, kept in a module of its own ("pixvale_capture.so") so that the
// device libraries behind it are mapped only when a capture dialog lists its
// devices or opens one, never at start-up.

#include "platform/media/CaptureDevices.h"

#include <vector>

class MediaLibrary;

class DeviceLibrary {
public:
    // The sources libavdevice lists for an input ("pulse", "alsa").
    virtual std::vector<CaptureDevice> ListedSources(const char* input) = 0;

protected:
    ~DeviceLibrary() = default;
};

// The library, the module loaded on first use and libavdevice's inputs
// registered with libavformat (so that av_find_input_format finds them).
// Raises Exception("The capture devices cannot be loaded: <reason>").
DeviceLibrary& CaptureDeviceLibrary();
// Loads the library as above; false when it cannot be loaded, and then
// av_find_input_format finds no device input.
bool DeviceInputsRegistered();
// The media library (platform/media/MediaLibrary.h) for opening a capture
// device: libavdevice's inputs registered first, as far as their module loads.
MediaLibrary& CaptureMedia();

// The module's one entry: a function that takes nothing and returns the library.
#define PIXVALE_DEVICE_LIBRARY "PixvaleDeviceLibrary"
