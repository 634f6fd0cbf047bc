#pragma once
// The frames of a film clip made from pictures: each picture loaded once and
// fitted once to the clip's frame the way its route fits it, the held frames
// and the wipe frames built from the fitted pictures.

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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

// How a picture becomes what the writer gets. Without a compressor the clip's
// frames are the pictures stretched to the frame size as 24-bit bitmaps;
// with one the writer fits each picture to the frame itself (stretched, or
// centred on black) in its pixel format.
struct FrameRoute {
    int width = 0;
    int height = 0;
    TPixelFormat format = pf24bit;
    bool compressed = false;
    bool stretch = true;
};

// A picture ready for the clip: the bitmap handed to the writer, the file
// and the size of the picture it came from. ownSize is the picture at its own
// size, loaded the first time a wipe composes it and kept for the wipe's other
// frames and the next wipe.
struct ClipPicture {
    TBitmap frame;
    QString path;
    QSize source;
    mutable std::shared_ptr<TBitmap> ownSize;
};

class TAviWriter_2;

class ClipFrameMaker {
public:
    explicit ClipFrameMaker(const FrameRoute& route) : route_(route) {}

    // Loads a picture file (a drive path) through the picture classes and
    // makes its frame. A JPEG that is stretched is decoded at the smallest
    // scale that still covers the frame. A file that cannot be read raises
    // EUnreadablePicture.
    ClipPicture Prepare(const QString& path) const;

    // Wipe frame j between a and b: a with the wipe rectangle of its picture
    // taken from b, as the writer would make it of the composed picture.
    TBitmap Wipe(const ClipPicture& a, const ClipPicture& b, WipeKind kind, int j) const;

private:
    // The route fits frames to the frame size here: the writer then copies them as they are.
    bool FitsHere() const { return route_.format == pf24bit || route_.format == pf32bit || !route_.compressed; }
    // The picture drawn at its own size in the route's pixel format, loaded
    // on first use.
    TBitmap& OwnSize(const ClipPicture& picture) const;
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
// each wipe; framesWritten counts the frames handed over. Errors pass through
// (EUnreadablePicture for a picture that cannot be read).
void WriteClipFrames(const ClipFrameMaker& maker, TAviWriter_2& writer, const ClipPlan& plan,
                     const std::function<void(int)>& progress, const std::function<void()>& pump, int& framesWritten);
