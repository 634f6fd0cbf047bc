// The frames of a video file, as platform/media/FrameReader.h tells.
#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/FfmpegHandles.h"
#include "platform/media/ffmpeg/MediaParts.h"

#include <QFile>
#include <algorithm>

namespace {

InputHandle OpenFile(const QString& nativePath)
{
    AVFormatContext* opened = nullptr;
    Checked(avformat_open_input(&opened, QFile::encodeName(nativePath).constData(), nullptr, nullptr));
    return InputHandle(opened);
}

// Keeps two decoded frames, because only the time of the following frame tells whether shown is
// still the right one. FrameAt walks forward by swapping them, and seeks when the target lies
// before shown or a later key frame is nearer to it.
class FileFrames final : public VideoFrames {
public:
    explicit FileFrames(const QString& nativePath) : video(OpenFile(nativePath)) {}

    int64_t Duration() const override;
    int Width() const override { return video.Stream().codecpar->width; }
    int Height() const override { return video.Stream().codecpar->height; }
    bool FrameAt(int64_t milliseconds, PictureSink& sink) override;

private:
    VideoInput video;
    ScalerHandle scaler;
    // The frame shown last and the one decoded after it (held for the next call).
    FrameHandle shown = NewFrame();
    FrameHandle ahead = NewFrame();
    bool haveShown = false;
    bool haveAhead = false;
    bool shownGiven = false;  // to the sink of the last call

    int64_t Start() const
    {
        const int64_t start = video.Stream().start_time;
        return start == AV_NOPTS_VALUE ? 0 : start;
    }

    void Seek(int64_t target)
    {
        // The backward flag asks for a key frame at or before target; FrameAt decodes on from
        // there.
        Checked(av_seek_frame(&video.Input(), video.Stream().index, target, AVSEEK_FLAG_BACKWARD));
        video.Flush();
        haveShown = haveAhead = false;
    }

    // True when a seek reaches target sooner than decoding on from the frame shown.
    bool SeekIsShorter(int64_t target) const
    {
        if (!haveShown)
            return true;
        const int64_t shownTime = VideoInput::TimeOf(*shown);
        if (target < shownTime)
            return true;
        AVStream* stream = &video.Stream();
        const int keyIndex = av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
        if (keyIndex < 0)
            return false;
        const AVIndexEntry* key = avformat_index_get_entry(stream, keyIndex);
        // With shown at 100 and target at 300, a key frame at 250 is worth a seek; from one at 50
        // the frames up to 100 would be decoded again.
        return key && key->timestamp > shownTime;
    }
};

int64_t FileFrames::Duration() const
{
    const AVStream& stream = video.Stream();
    if (stream.duration != AV_NOPTS_VALUE)
        return av_rescale_q(stream.duration, stream.time_base, AVRational{1, 1000});
    // The container's duration counts microseconds, hence the division by 1000.
    const int64_t whole = video.Input().duration;
    return whole == AV_NOPTS_VALUE ? 0 : whole / 1000;
}

// Positions below zero count as zero. At a time base of 1/25, 100 ms is 2.5 units and rounds down
// to 2, so the frame due at 120 ms is not shown early. When the file ends before the position, the
// last frame stays shown.
bool FileFrames::FrameAt(int64_t milliseconds, PictureSink& sink)
{
    FileFrames& s = *this;
    // The frame that starts at or before the position: time bases round down.
    const int64_t target
        = av_rescale_q_rnd(std::max<int64_t>(milliseconds, 0), AVRational{1, 1000}, s.video.Stream().time_base,
                           AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX))
        + s.Start();
    if (s.SeekIsShorter(target))
        s.Seek(target);
    for (;;) {
        if (!s.haveAhead) {
            if (!s.video.Next(*s.ahead))
                break;
            s.haveAhead = true;
        }
        // Without a shown frame, as after a seek, the next one is taken even if it starts after
        // target, so that there is something to show.
        if (s.haveShown && VideoInput::TimeOf(*s.ahead) > target)
            break;
        std::swap(s.shown, s.ahead);
        av_frame_unref(s.ahead.get());
        s.haveShown = true;
        s.haveAhead = false;
        s.shownGiven = false;
    }
    if (!s.haveShown)
        return false;
    // When the same frame is asked for again the sink is left untouched, so the caller has to pass
    // the one that already holds it.
    if (!s.shownGiven) {
        FrameToPicture(*s.shown, s.scaler, sink);
        s.shownGiven = true;
    }
    return true;
}

}  // namespace

std::unique_ptr<VideoFrames> OpenVideoFile(const QString& nativePath)
{
    return std::make_unique<FileFrames>(nativePath);
}
