/*
 * Finds the device's input format, gathers the media type's options and opens the url as an input
 * the caller then owns. The context keeps only the address of stopping, so the flag must outlive
 * the returned handle.
 */
#include "platform/media/ffmpeg/CaptureInput.h"

#include "platform/media/MediaError.h"

#include <QFile>
#include <new>

namespace {

struct DictionaryFreer {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

}  // namespace

InputHandle OpenCaptureInput(const CaptureDevice& device, CaptureKind kind, const MediaType* type, bool paced,
                             std::atomic<bool>& stopping)
{
    const AVInputFormat* format = nullptr;
    QString url = device.Url;
    if (!device.Format.isEmpty()) {
        format = av_find_input_format(device.Format.toLatin1().constData());
        if (!format)
            throw MediaError(AVERROR_DEMUXER_NOT_FOUND);
        if (device.Format == QLatin1String("lavfi") && paced)
            url += kind == CaptureKind::Video ? QStringLiteral(",realtime") : QStringLiteral(",arealtime");
    }
    AVDictionary* options = nullptr;
    if (type)
        for (const auto& [name, value] : type->Options)
            av_dict_set(&options, name.toUtf8().constData(), value.toUtf8().constData(), 0);
    std::unique_ptr<AVDictionary, DictionaryFreer> optionsOwner(options);
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        throw std::bad_alloc();
    // Set before the open, so that an open that blocks can give up too, not just the later reads.
    opened->interrupt_callback
        = {[](void* flag) { return int(static_cast<std::atomic<bool>*>(flag)->load()); }, &stopping};
    // avformat_open_input swaps the dictionary for one of the options it did not use, so ownership
    // is let go for the call and taken back before Checked can throw.
    AVDictionary* given = optionsOwner.release();
    const int result = avformat_open_input(&opened, QFile::encodeName(url).constData(), format, &given);
    optionsOwner.reset(given);
    Checked(result);
    return InputHandle(opened);
}
