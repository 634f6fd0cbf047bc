/*
 * Finds the capture devices to offer, either by scanning the machine or from the PIXVALE_CAPTURE
 * text. Video inputs come from querying the /dev/video* nodes directly, sound sources from the
 * device library. Synthetic entries are parsed first and then sorted into kinds by asking the
 * media library what each delivers.
 */
#include "platform/media/CaptureDevices.h"

#include "platform/media/DeviceLibrary.h"
#include "platform/media/MediaLibrary.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The video capture nodes of Video4Linux2 by card name, in node order.
std::vector<CaptureDevice> VideoInputs()
{
    std::vector<CaptureDevice> found;
    QDir dev(QStringLiteral("/dev"));
    QStringList nodes = dev.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files, QDir::Name);
    // Sorts by the number after "video", since name order would put video10 before video2.
    std::sort(nodes.begin(), nodes.end(),
              [](const QString& a, const QString& b) { return a.mid(5).toInt() < b.mid(5).toInt(); });
    for (const QString& node : nodes) {
        const QByteArray path = QFile::encodeName(dev.filePath(node));
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability capability{};
        const bool known = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
        ::close(fd);
        // One camera can own several nodes: device_caps describes this node alone, while
        // capabilities covers the whole device and would also let through nodes that capture no
        // video.
        const uint32_t caps
            = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        if (!known || !(caps & V4L2_CAP_VIDEO_CAPTURE))
            continue;
        const auto card = reinterpret_cast<const char*>(capability.card);
        // The length is bounded by the array, so a card name that fills it needs no terminator.
        found.push_back({QString::fromUtf8(card, int(strnlen(card, sizeof capability.card))),
                         QStringLiteral("video4linux2"), QString::fromLocal8Bit(path)});
    }
    return found;
}

}  // namespace

std::vector<CaptureDevice> SyntheticCaptureDevices(const QString& text)
{
    std::vector<CaptureDevice> found;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the first '=' separates, so a filter graph keeps its own:
        // "Cam=lavfi:testsrc2=size=640x480" gives the name "Cam" and the url
        // "testsrc2=size=640x480". A ';' ends the entry even inside a graph.
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString name = entry.left(equals);
        const QString source = entry.mid(equals + 1);
        if (source.startsWith(QLatin1String("lavfi:")) && source.size() > 6)
            found.push_back({name, QStringLiteral("lavfi"), source.mid(6)});
        else if (source.startsWith(QLatin1String("file:")) && source.size() > 5)
            found.push_back({name, QString(), source.mid(5)});
    }
    return found;
}

std::vector<CaptureDevice> CaptureDevices(CaptureKind kind)
{
    // Loaded before any branch, so a missing module raises for video too, and lavfi is registered
    // before DeliversVideo tries an entry.
    DeviceLibrary& library = CaptureDeviceLibrary();
    if (qEnvironmentVariableIsSet("PIXVALE_CAPTURE")) {
        std::vector<CaptureDevice> found;
        for (CaptureDevice& device : SyntheticCaptureDevices(qEnvironmentVariable("PIXVALE_CAPTURE"))) {
            bool sound = false;
            const bool video = Media().DeliversVideo(device, sound);
            // A clip with both pictures and sound counts as video only, so no entry appears under
            // both kinds.
            if (kind == CaptureKind::Video ? video : (sound && !video))
                found.push_back(std::move(device));
        }
        return found;
    }
    if (kind == CaptureKind::Video)
        return VideoInputs();
    std::vector<CaptureDevice> sources = library.ListedSources("pulse");
    return sources.empty() ? library.ListedSources("alsa") : sources;
}
