// libavdevice's part of the capture devices, built as the module
// "pixvale_capture.so".

#include "platform/media/DeviceLibrary.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace {

// Lists sound and picture sources through libavdevice for the rest of the program. Constructing
// the one object registers the device inputs with libavformat, which ListedSources relies on when
// it looks an input up by name. The exported function builds that object on its first call and
// returns the same address on later ones.
class AvDeviceLibrary final : public DeviceLibrary {
public:
    AvDeviceLibrary() { avdevice_register_all(); }

    std::vector<CaptureDevice> ListedSources(const char* input) override
    {
        std::vector<CaptureDevice> found;
        const AVInputFormat* format = av_find_input_format(input);
        AVDeviceInfoList* list = nullptr;
        // An unknown input or a failed listing gives an empty result, not an error; for "pulse"
        // that sends CaptureDevices on to "alsa".
        if (!format || avdevice_list_input_sources(format, nullptr, nullptr, &list) < 0 || !list)
            return found;
        for (int i = 0; i < list->nb_devices; ++i) {
            const AVDeviceInfo& device = *list->devices[i];
            const QString name = QString::fromUtf8(device.device_name);
            if (name == QLatin1String("null"))
                continue;
            const QString description = QString::fromUtf8(device.device_description);
            found.push_back({description.isEmpty() ? name : description, QString::fromLatin1(input), name});
        }
        avdevice_free_list_devices(&list);
        return found;
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT DeviceLibrary* PixvaleDeviceLibrary()
{
    static AvDeviceLibrary library;
    return &library;
}
