/*
 * Lists what a capture device can deliver. A Video4Linux2 device is asked directly, by three
 * nested enumerations: its pixel formats, the sizes of each format and the frame intervals of each
 * size. Each usable combination becomes one entry, with a text to show and the options to open the
 * device with. Other devices are left to the capture module. The device node stays open only while
 * its list is built.
 */
#include "platform/media/MediaTypes.h"

#include "platform/media/DeviceLibrary.h"
#include "platform/media/MediaLibrary.h"

#include <QFile>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The libavdevice input_format of a Video4Linux2 pixel format; empty when
// the program does not take it.
QString InputFormatOf(uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_YUYV: return QStringLiteral("yuyv422");
    case V4L2_PIX_FMT_UYVY: return QStringLiteral("uyvy422");
    case V4L2_PIX_FMT_MJPEG: return QStringLiteral("mjpeg");
    case V4L2_PIX_FMT_YUV420: return QStringLiteral("yuv420p");
    case V4L2_PIX_FMT_NV12: return QStringLiteral("nv12");
    case V4L2_PIX_FMT_RGB24: return QStringLiteral("rgb24");
    case V4L2_PIX_FMT_BGR24: return QStringLiteral("bgr24");
    case V4L2_PIX_FMT_H264: return QStringLiteral("h264");
    default: return {};
    }
}

// An open device node, closed when it goes.
class DeviceNode {
public:
    explicit DeviceNode(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)) {}
    ~DeviceNode()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DeviceNode(const DeviceNode&) = delete;
    DeviceNode& operator=(const DeviceNode&) = delete;
    bool Open() const { return fd_ >= 0; }
    template <class T>
    bool Ask(unsigned long request, T& data) const
    {
        // The driver fills data in place. A false result covers the end of an enumeration as well
        // as a real failure, so the loops below end on either and keep what they have found.
        return ::ioctl(fd_, request, &data) == 0;
    }

private:
    int fd_;
};

std::vector<MediaType> VideoInputTypes(const CaptureDevice& device)
{
    std::vector<MediaType> types;
    const DeviceNode node(device.Url);
    if (!node.Open())
        return types;
    // Every list of a device is bounded: a driver that never ends one is cut off.
    constexpr uint32_t Most = 256;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; format.index < Most && node.Ask(VIDIOC_ENUM_FMT, format); ++format.index) {
        const QString input = InputFormatOf(format.pixelformat);
        if (input.isEmpty())
            continue;
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(format.description));
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; size.index < Most && node.Ask(VIDIOC_ENUM_FRAMESIZES, size); ++size.index) {
            // A stepwise or continuous size is a range, which is offered only at its largest width
            // and height.
            const uint32_t width
                = size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.discrete.width : size.stepwise.max_width;
            const uint32_t height
                = size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.discrete.height : size.stepwise.max_height;
            const QString sizeText = QStringLiteral("%1x%2").arg(width).arg(height);
            v4l2_frmivalenum interval{};
            interval.pixel_format = format.pixelformat;
            interval.width = width;
            interval.height = height;
            for (interval.index = 0; interval.index < Most && node.Ask(VIDIOC_ENUM_FRAMEINTERVALS, interval);
                 ++interval.index) {
                // An interval is the time one frame takes, so the minimum of a range is its
                // fastest rate.
                const v4l2_fract& f
                    = interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;
                if (f.numerator == 0)
                    continue;
                // The rate is the interval turned over: 1/30 of a second gives 30. For 1001/30000
                // the text shows 29.97, while the option keeps the exact fraction 30000/1001.
                const double fps = double(f.denominator) / f.numerator;
                types.push_back(
                    {QStringLiteral("%1, %2 x %3, %4 fps").arg(name).arg(width).arg(height).arg(fps),
                     {{QStringLiteral("input_format"), input},
                      {QStringLiteral("video_size"), sizeText},
                      {QStringLiteral("framerate"), QStringLiteral("%1/%2").arg(f.denominator).arg(f.numerator)}}});
                // One answer describes a whole range, so there is nothing further to ask for.
                if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
                    break;
            }
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
        }
    }
    return types;
}

}  // namespace

std::vector<MediaType> MediaTypesOf(const CaptureDevice& device)
{
    if (device.Format == QLatin1String("video4linux2"))
        return VideoInputTypes(device);
    return CaptureMedia().DeliveredTypes(device);
}
