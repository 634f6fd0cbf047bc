#pragma once
// The frames of a video file, as the grabber's video window shows them: the
// duration, the frame size, and the frame shown at a position (the last one
// that starts at or before it) as a 24-bit bitmap, converted from the
// decoder's pixels with libswscale's defaults, as the ffmpeg tool converts
// them. Reading forward decodes on; a position behind the last frame, or one
// past the next key frame, seeks to the key frame before it.

#include <QString>
#include <cstdint>
#include <memory>

class TBitmap;

class FrameReader {
public:
    // Opens a video file (a native path); raises MediaError when it cannot be
    // opened, holds no video stream or its decoder cannot start.
    explicit FrameReader(const QString& nativePath);
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Milliseconds (0 when the file does not say).
    int64_t Duration() const;
    int Width() const;
    int Height() const;

    // The frame shown at a position in milliseconds (before the first frame:
    // the first). False when the video holds no frame to show; a damaged
    // packet is skipped as the player skips it.
    bool FrameAt(int64_t milliseconds, TBitmap& frame);

private:
    struct State;
    std::unique_ptr<State> state_;
};
