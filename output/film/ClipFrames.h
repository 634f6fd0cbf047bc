#pragma once
// The frames of a film clip made from pictures: each picture loaded once and
// fitted once to the clip's frame the way its route fits it, the held frames
// and the wipe frames built from the fitted pictures.

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// A picture file that cannot be read; the text names the file.
class EUnreadablePicture : public Exception {
    using Exception::Exception;
};

// The wipes of the transition effect, in the order of the dialog's list.
enum class WipeKind { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

// Frames per transition and the wipe's step count: a wipe shows 26 frames,
// the picture coming in grows by a 25th of the side per frame.
constexpr int WipeFrames = 26;
constexpr int WipeSteps = 25;

// The part of a width x height picture that wipe frame j (1 .. 26) takes from
// the picture coming in.
TRect WipeRect(WipeKind kind, int width, int height, int j);

// How many frames of 40 ms hold a picture of frameTime ms before its wipe:
// Round(frameTime / 1000 x 25) + 1.
int HeldFrames(int frameTime);

// The frames a clip of that many pictures is written with, and how long it
// plays in ms: each picture one frame of frameTime ms without a transition;
// with one, frames of 40 ms, each picture but the last held and wiped into
// the next.
int64_t ClipFrameCount(int pictures, bool transition, int frameTime);
int64_t ClipMilliseconds(int pictures, bool transition, int frameTime);

// How a picture becomes a frame of the clip. Without a compressor it is
// stretched to the frame size as a 24-bit bitmap; with one it is fitted to the
// frame as the writer fits it (stretched, or centred on black) in the writer's
// pixel format, so that the writer copies it unchanged.
struct FrameRoute {
    int width = 0;
    int height = 0;
    TPixelFormat format = pf24bit;
    bool compressed = false;
    bool stretch = true;
};

// A picture fitted to the clip's frame, and the file it came from.
struct ClipPicture {
    TBitmap frame;
    QString path;
};

class TAviWriter_2;

class ClipFrameMaker {
public:
    explicit ClipFrameMaker(const FrameRoute& route) : route_(route) {}

    // Loads a picture file (a drive path) through the picture classes and
    // fits it to the frame. A JPEG that is stretched is decoded at the
    // smallest scale that still covers the frame. A file that cannot be read
    // raises EUnreadablePicture.
    ClipPicture Prepare(const QString& path) const;

    // Wipe frame j between a and b: a's frame with the wipe rectangle of the
    // frame taken from b's frame, so that pictures of any size wipe alike.
    TBitmap Wipe(const ClipPicture& a, const ClipPicture& b, WipeKind kind, int j) const;

private:
    // What the writer gets of a picture at its own size.
    TBitmap Fit(const TBitmap& picture) const;

    FrameRoute route_;
};

// What a clip is made of: the picture files (drive paths) in order, and the
// wipe between each two of them, if any.
struct ClipPlan {
    QStringList paths;
    bool transition = false;
    WipeKind wipe = WipeKind::LeftToRight;
    // The time each picture is shown, in ms.
    int frameTime = 1000;
};

// Writes the plan's frames with the writer, whose size, format, compressor
// and file are set: without a transition each picture is one frame of the
// writer's frame time; with one the frame time becomes 40 ms, each picture
// but the last is held and then wiped into the next, and the last appears
// only through its wipe (a single picture writes no frame). progress(i) runs
// before picture i (pair i with a transition), pump() after each held run and
// each wipe; framesWritten counts the frames the clip holds. Writing ends
// early when the writer's file is full (TAviWriter_2::ClipFull). Errors pass
// through (EUnreadablePicture for a picture that cannot be read).
void WriteClipFrames(const ClipFrameMaker& maker, TAviWriter_2& writer, const ClipPlan& plan,
                     const std::function<void(int)>& progress, const std::function<void()>& pump, int& framesWritten);
