// A video capture device's frames, as platform/media/CaptureSource.h tells.
#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/CaptureInput.h"
#include "platform/media/ffmpeg/MediaParts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A picture kept as rows, to be copied into a sink later.
class KeptPicture final : public PictureSink {
public:
    uint8_t* Rows(int width, int height) override
    {
        width_ = width;
        height_ = height;
        rows_.assign(size_t((width * 3 + 3) / 4 * 4) * height, 0);
        return rows_.data();
    }
    void CopyTo(PictureSink& sink) const { std::memcpy(sink.Rows(width_, height_), rows_.data(), rows_.size()); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rows_;
};

class CaptureFrames final : public DeviceFrames {
public:
    CaptureFrames(const CaptureDevice& device, bool scripted)
        : video(OpenCaptureInput(device, CaptureKind::Video, nullptr, !scripted, stopping))
    {
        if (!scripted)
            reader = std::thread([this] { Read(); });
    }

    ~CaptureFrames() override
    {
        if (reader.joinable()) {
            {
                std::lock_guard<std::mutex> guard(lock);
                stopping = true;
            }
            wake.notify_all();
            reader.join();
        }
    }

    bool LatestFrame(int64_t elapsed, PictureSink& sink) override
    {
        if (!reader.joinable())
            CatchUp(elapsed);
        std::lock_guard<std::mutex> guard(lock);
        if (!haveLatest)
            return false;
        latest.CopyTo(sink);
        return true;
    }

private:
    std::atomic<bool> stopping = false;
    VideoInput video;
    ScalerHandle scaler;
    FrameHandle decoded = NewFrame();
    bool ended = false;
    int64_t firstTime = AV_NOPTS_VALUE;

    // Shared with the reader thread.
    std::mutex lock;
    std::condition_variable wake;
    bool haveLatest = false;
    KeptPicture latest;
    std::thread reader;

    // Decodes the next picture into decoded; false once the device ended.
    bool DecodeNext()
    {
        if (!ended && !video.Next(*decoded))
            ended = true;
        return !ended;
    }

    // Milliseconds after the first frame at which the decoded frame is due.
    int64_t Due()
    {
        const int64_t time = VideoInput::TimeOf(*decoded);
        if (time == AV_NOPTS_VALUE)
            return 0;
        if (firstTime == AV_NOPTS_VALUE)
            firstTime = time;
        return av_rescale_q(time - firstTime, video.Stream().time_base, AVRational{1, 1000});
    }

    void Keep()
    {
        KeptPicture picture;
        FrameToPicture(*decoded, scaler, picture);
        std::lock_guard<std::mutex> guard(lock);
        latest = std::move(picture);
        haveLatest = true;
    }

    // The reader thread: each frame is kept when it is due. A device that
    // fails mid-way ends its frames; the last one stays the latest.
    void Read()
    {
        try {
            ReadFrames();
        } catch (const MediaError&) {
            ended = true;
        } catch (const std::bad_alloc&) {
            ended = true;
        }
    }
    void ReadFrames()
    {
        const auto start = std::chrono::steady_clock::now();
        while (DecodeNext()) {
            const auto due = start + std::chrono::milliseconds(Due());
            std::unique_lock<std::mutex> guard(lock);
            if (wake.wait_until(guard, due, [this] { return stopping.load(); }))
                return;
            guard.unlock();
            Keep();
        }
    }

    // Under a scripted clock: the frames due by elapsed, read on the caller's thread.
    bool pending = false;
    void CatchUp(int64_t elapsed)
    {
        for (;;) {
            if (!pending && !(pending = DecodeNext()))
                return;
            if (Due() > elapsed && haveLatest)
                return;
            Keep();
            pending = false;
        }
    }
};

}  // namespace

std::unique_ptr<DeviceFrames> OpenDeviceFrames(const CaptureDevice& device, bool scripted)
{
    return std::make_unique<CaptureFrames>(device, scripted);
}
