/*
 * Loads the capture module once, on first need, and keeps it for the life of the program.
 */
#include "platform/media/DeviceLibrary.h"

#include "platform/core/ProgramModule.h"
#include "platform/core/SysUtils.h"
#include "platform/media/MediaLibrary.h"

DeviceLibrary& CaptureDeviceLibrary()
{
    static ProgramModule module(QStringLiteral("pixvale_capture.so"), QStringLiteral("The capture devices"));
    return module.Entry<DeviceLibrary>(PIXVALE_DEVICE_LIBRARY);
}

bool DeviceInputsRegistered()
{
    try {
        CaptureDeviceLibrary();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

MediaLibrary& CaptureMedia()
{
    // The result is ignored: without the module the media library is still returned.
    DeviceInputsRegistered();
    return Media();
}
