/*
 * Passes frame requests to the media module and keeps the picture given last, because the module
 * writes to its sink only when the picture changes.
 */
#include "platform/media/FrameReader.h"

#include "platform/media/BitmapSink.h"
#include "platform/media/MediaLibrary.h"

struct FrameReader::State {
    std::unique_ptr<VideoFrames> frames;
    TBitmap shown;  // the frame given last
};

FrameReader::FrameReader(const QString& nativePath)
    : state_(std::make_unique<State>(State{Media().OpenVideo(nativePath), TBitmap()}))
{}

FrameReader::~FrameReader() = default;

int64_t FrameReader::Duration() const { return state_->frames->Duration(); }
int FrameReader::Width() const { return state_->frames->Width(); }
int FrameReader::Height() const { return state_->frames->Height(); }

bool FrameReader::FrameAt(int64_t milliseconds, TBitmap& frame)
{
    BitmapSink sink(state_->shown);
    if (!state_->frames->FrameAt(milliseconds, sink))
        return false;
    // A repeated position leaves the sink untouched, so the caller is given a copy of the kept
    // bitmap.
    frame = state_->shown;
    return true;
}
