#include "platform/media/CaptureSource.h"

#include "platform/graphics/Bitmap.h"
#include "platform/media/CaptureInput.h"
#include "platform/media/MediaClock.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaSetup.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct CaptureSource::State {
    explicit State(const CaptureDevice& device) : video(OpenCaptureInput(device, CaptureKind::Video, nullptr, stopping))
    {}

    std::atomic<bool> stopping = false;
    VideoInput video;
    ScalerHandle scaler;
    FrameHandle decoded = NewFrame();
    bool ended = false;
    int64_t firstTime = AV_NOPTS_VALUE;
    int64_t openedAt = 0;  // clock time of the first frame

    // Shared with the reader thread.
    std::mutex lock;
    std::condition_variable wake;
    bool haveLatest = false;
    TBitmap latest;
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
        TBitmap bitmap;
        FrameToBitmap(*decoded, scaler, bitmap);
        std::lock_guard<std::mutex> guard(lock);
        latest = std::move(bitmap);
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

    // Under a scripted clock: the frames due by now, read on the caller's thread.
    bool pending = false;
    void CatchUp()
    {
        const int64_t elapsed = MediaClockNow() - openedAt;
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

CaptureSource::CaptureSource(const CaptureDevice& device) : state_(std::make_unique<State>(device))
{
    State& s = *state_;
    s.openedAt = MediaClockNow();
    if (!MediaClockScripted())
        s.reader = std::thread([&s] { s.Read(); });
}

CaptureSource::~CaptureSource()
{
    State& s = *state_;
    if (s.reader.joinable()) {
        {
            std::lock_guard<std::mutex> guard(s.lock);
            s.stopping = true;
        }
        s.wake.notify_all();
        s.reader.join();
    }
}

bool CaptureSource::LatestFrame(TBitmap& frame)
{
    State& s = *state_;
    if (!s.reader.joinable())
        s.CatchUp();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.haveLatest)
        return false;
    frame = s.latest;
    return true;
}
