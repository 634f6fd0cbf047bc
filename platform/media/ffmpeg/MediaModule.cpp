// FFmpeg, built as the module "pixvale_media.so"
// (platform/media/MediaLibrary.h): the entry, and what the capture devices'
// lists learn by opening a device.

#include "platform/media/ffmpeg/CompressorTable.h"
#include "platform/media/ffmpeg/FfmpegHandles.h"
#include "platform/media/ffmpeg/MediaParts.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>

namespace {

// Keeps no state of its own: each method opens, probes or builds what it needs. DeliversVideo and
// DeliveredTypes answer a device that cannot be opened with false or an empty list, while
// OpenVideo and OpenDevice raise MediaError.
class AvMediaLibrary final : public MediaLibrary {
public:
    AvMediaLibrary()
    {
        // FFmpeg logs nothing of its own.
        av_log_set_level(AV_LOG_QUIET);
    }

    std::unique_ptr<VideoFrames> OpenVideo(const QString& nativePath) override { return OpenVideoFile(nativePath); }

    // deliversSound is written only once the device was opened and probed; on the earlier returns
    // it keeps the caller's value. It may turn true although the result is false, for a device
    // with sound alone.
    bool DeliversVideo(const CaptureDevice& device, bool& deliversSound) override
    {
        const AVInputFormat* format = device.Format.isEmpty() ? nullptr : av_find_input_format("lavfi");
        AVFormatContext* opened = nullptr;
        if (avformat_open_input(&opened, QFile::encodeName(device.Url).constData(), format, nullptr) < 0)
            return false;
        // avformat_open_input frees the context when it fails, so the handle takes over only now
        // and closes the device on each return below.
        InputHandle input(opened);
        if (avformat_find_stream_info(opened, nullptr) < 0)
            return false;
        deliversSound = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
        return av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
    }

    // The device is opened without options, so the list holds at most one entry: the type it
    // delivers unasked. Video goes before sound.
    std::vector<MediaType> DeliveredTypes(const CaptureDevice& device) override
    {
        const AVInputFormat* format
            = device.Format.isEmpty() ? nullptr : av_find_input_format(device.Format.toLatin1().constData());
        AVFormatContext* opened = nullptr;
        if (avformat_open_input(&opened, QFile::encodeName(device.Url).constData(), format, nullptr) < 0)
            return {};
        InputHandle input(opened);
        if (avformat_find_stream_info(opened, nullptr) < 0)
            return {};
        const int video = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int index = video >= 0 ? video : av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index < 0)
            return {};
        const AVStream& stream = *opened->streams[index];
        const AVCodecParameters& p = *stream.codecpar;
        if (video >= 0) {
            const char* pixels = av_get_pix_fmt_name(AVPixelFormat(p.format));
            // An unknown average rate has the numerator 0, and the stream's guessed rate takes its
            // place. 30000/1001 comes out as about 29.97, a zero denominator as 0.
            const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
            return {{QStringLiteral("%1, %2 x %3, %4 fps")
                         .arg(QString::fromLatin1(pixels ? pixels : "?").toUpper())
                         .arg(p.width)
                         .arg(p.height)
                         .arg(rate.den > 0 ? av_q2d(rate) : 0.0),
                     {}}};
        }
        return {{QStringLiteral("PCM, %1 Hz, %2 bit, %3 channel(s)")
                     .arg(p.sample_rate)
                     .arg(av_get_bits_per_sample(p.codec_id))
                     .arg(p.ch_layout.nb_channels),
                 {}}};
    }

    // Unless scripted is set, a thread keeps each frame as it falls due. With it there is no
    // thread, and LatestFrame reads the device on the caller's thread up to the elapsed time
    // given.
    std::unique_ptr<DeviceFrames> OpenDevice(const CaptureDevice& device, bool scripted) override
    {
        return OpenDeviceFrames(device, scripted);
    }

    std::unique_ptr<Recording> Record(const QString& nativePath, const std::optional<RecorderInput>& video,
                                      const std::optional<RecorderInput>& audio, bool scripted) override
    {
        return StartRecording(nativePath, video, audio, scripted);
    }

    std::vector<CompressorInfo> UsableCompressors(int width, int height, int bitsPerPixel) override
    {
        std::vector<CompressorInfo> items;
        // Each row is tried for this size and depth, so the list can differ between calls. The ::
        // picks the free function, which the method of the same name hides.
        for (const Compressor& row : CompressorTable())
            if (::CompressorUsable(row, width, height, bitsPerPixel))
                items.push_back({FourCC(row.code), QString::fromLatin1(row.name).left(16)});
        return items;
    }

    bool CompressorUsable(const QString& code, int width, int height, int bitsPerPixel) override
    {
        const Compressor* row = FindCompressor(code);
        return row && ::CompressorUsable(*row, width, height, bitsPerPixel);
    }

    std::unique_ptr<AviFile> CreateAviFile(const QString& nativePath) override { return NewAviMuxer(nativePath); }

    WavSound ReadWavFile(const QString& nativePath) override { return ParseWavFile(nativePath); }
};

}  // namespace

extern "C" Q_DECL_EXPORT MediaLibrary* PixvaleMediaLibrary()
{
    // Made on the first call and shared by later ones; the module owns it, so the caller must not
    // delete it.
    static AvMediaLibrary library;
    return &library;
}
