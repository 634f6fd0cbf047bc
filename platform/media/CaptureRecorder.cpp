/*
 * Forwards each call to a Recording made by the media library, which does the actual work. The
 * constructor goes through CaptureMedia so that the device inputs are registered before Record
 * opens them.
 */
#include "platform/media/CaptureRecorder.h"

#include "platform/media/BitmapSink.h"
#include "platform/media/DeviceLibrary.h"
#include "platform/media/MediaClock.h"
#include "platform/media/MediaLibrary.h"

struct CaptureRecorder::State {
    std::unique_ptr<Recording> recording;
};

CaptureRecorder::CaptureRecorder(const QString& nativePath, const std::optional<RecorderInput>& video,
                                 const std::optional<RecorderInput>& audio)
    : state_(std::make_unique<State>(State{CaptureMedia().Record(nativePath, video, audio, MediaClockScripted())}))
{}

CaptureRecorder::~CaptureRecorder() = default;

int64_t CaptureRecorder::Position() const { return state_->recording->Position(); }

bool CaptureRecorder::LatestFrame(TBitmap& frame)
{
    // The sink replaces the caller's bitmap only when the recording asks it for rows; until then
    // the old picture stays.
    BitmapSink sink(frame);
    return state_->recording->LatestFrame(sink);
}

int64_t CaptureRecorder::FramesWritten() const { return state_->recording->FramesWritten(); }

QString CaptureRecorder::Failure() const { return state_->recording->Failure(); }

void CaptureRecorder::Stop() { state_->recording->Stop(); }
