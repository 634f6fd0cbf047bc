/*
 * Turns picture files into frames of one size and hands them to the writer. Prepare loads a
 * picture and fits it to the route's frame, either by drawing a JPEG directly or through
 * DrawnAtOwnSize and Fit; Wipe then mixes two prepared frames without going back to the files.
 * WriteClipFrames drives both and starts the writer with the first prepared frame, while
 * FinishFrames and FinalizeVideo remain for the caller. ClipFrameCount mirrors its loops, so the
 * two have to change together.
 */
#include "output/film/ClipFrames.h"

#include "main/catalogue/StretchGraphic.h"
#include "output/AviWriter_2.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"

#include <algorithm>
#include <cstring>

namespace {

// Loads a picture file through the picture classes.
void Load(TPicture& picture, const QString& path)
{
    try {
        picture.LoadFromFile(path);
    } catch (const Exception& error) {
        const QString text = error.Message();
        // A text that already names the file is passed on as it is, so that the path does not
        // appear twice.
        if (text.contains(path))
            throw EUnreadablePicture(text);
        throw EUnreadablePicture(QStringLiteral("Cannot read the picture '") + path + QStringLiteral("'.\r") + text);
    }
    // A load that raises nothing but leaves no picture counts as unreadable too.
    if (!picture.Graphic() || picture.Graphic()->Empty())
        throw EUnreadablePicture(QStringLiteral("Cannot read the picture '") + path + QStringLiteral("'."));
}

TBitmap DrawnAtOwnSize(TGraphic& graphic, TPixelFormat format)
{
    TBitmap own(graphic.Width(), graphic.Height(), format);
    own.Canvas().Draw(0, 0, graphic);
    return own;
}

void Stretch(TBitmap& bitmap, int width, int height)
{
    if (!StretchGraphic(bitmap, width, height))
        throw EOutOfResources(QStringLiteral("Out of memory"));
}

}  // namespace

// The result is not limited to the picture. A width of 320 grows by 12.8 a step: j = 10 gives 128,
// j = 25 the full 320 and j = 26 gives 333, which puts the left edge of RightToLeft at -13.
TRect WipeRect(WipeKind kind, int width, int height, int j)
{
    const int s = int(Round((long double)width / WipeSteps * j));
    const int v = int(Round((long double)height / WipeSteps * j));
    switch (kind) {
    case WipeKind::LeftToRight: return Rect(0, 0, s, height);
    case WipeKind::RightToLeft: return Rect(width - s, 0, width, height);
    case WipeKind::TopToBottom: return Rect(0, 0, width, v);
    case WipeKind::BottomToTop: break;
    }
    return Rect(0, height - v, width, height);
}

int HeldFrames(int frameTime) { return int(Round((long double)frameTime / 1000 * 25)) + 1; }

// Three pictures of 1000 ms with a transition take 2 x (26 held + 26 wipe) = 104 frames, which
// play for 4160 ms; without one they take 3 frames and 3000 ms.
int64_t ClipFrameCount(int pictures, bool transition, int frameTime)
{
    if (!transition)
        return pictures;
    return pictures > 1 ? int64_t(pictures - 1) * (HeldFrames(frameTime) + WipeFrames) : 0;
}

int64_t ClipMilliseconds(int pictures, bool transition, int frameTime)
{
    return ClipFrameCount(pictures, transition, frameTime) * (transition ? 40 : frameTime);
}

TBitmap ClipFrameMaker::Fit(const TBitmap& picture) const
{
    if (!route_.compressed) {
        TBitmap frame = picture;
        Stretch(frame, route_.width, route_.height);
        return frame;
    }
    // As the writer fits a frame, so that its own fitting copies this one unchanged.
    TBitmap frame(route_.width, route_.height, route_.format);
    TCanvas& canvas = frame.Canvas();
    if (route_.stretch) {
        canvas.DrawBitmap(Rect(0, 0, route_.width, route_.height), picture);
    } else {
        // Black goes down first, because a smaller picture leaves borders uncovered. A larger one
        // gets a negative origin: 800 pixels wide in a frame of 640, it starts at -80 and loses 80
        // columns on each side.
        canvas.Brush.Color = clBlack;
        canvas.FillRect(Rect(0, 0, route_.width, route_.height));
        canvas.DrawBitmap(Bounds((route_.width - picture.Width()) / 2, (route_.height - picture.Height()) / 2,
                                 picture.Width(), picture.Height()),
                          picture);
    }
    return frame;
}

ClipPicture ClipFrameMaker::Prepare(const QString& path) const
{
    TPicture picture;
    Load(picture, path);
    TGraphic& graphic = *picture.Graphic();
    // The raw route counts as true colour whatever route_.format says, since the shortcut below
    // then draws in pf24bit.
    const bool truColour = route_.format == pf24bit || route_.format == pf32bit || !route_.compressed;
    // A picture to be centred must keep its own size, so it takes the longer way through Fit, as
    // do palette formats and graphics other than JPEG.
    if ((!route_.compressed || route_.stretch) && truColour && dynamic_cast<TJPEGImage*>(&graphic)) {
        // Drawn straight to the frame: the JPEG decodes at the scale that covers it.
        TBitmap frame(route_.width, route_.height, route_.compressed ? route_.format : pf24bit);
        frame.Canvas().StretchDraw(Rect(0, 0, route_.width, route_.height), graphic);
        return {std::move(frame), path};
    }
    return {Fit(DrawnAtOwnSize(graphic, route_.format)), path};
}

TBitmap ClipFrameMaker::Wipe(const ClipPicture& a, const ClipPicture& b, WipeKind kind, int j) const
{
    TBitmap frame = a.frame;
    // The 26th step reaches past the frame: the rectangle is cut to it.
    TRect r = WipeRect(kind, frame.Width(), frame.Height(), j);
    r = Rect(std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, frame.Width()),
             std::min(r.Bottom, frame.Height()));
    // Pixels smaller than a byte share it with their neighbours, and differing formats need
    // converting, so both cases go through the canvas. Whole-byte pixels of one format can be
    // copied row by row.
    const int bits = BitsPerPixel(frame.PixelFormat());
    if (bits % 8 != 0 || b.frame.PixelFormat() != frame.PixelFormat()) {
        TBitmap comingIn = b.frame;  // a canvas draws from a bitmap it may change
        frame.Canvas().CopyRect(r, comingIn.Canvas(), r);
        return frame;
    }
    const size_t pixelBytes = size_t(bits / 8);
    // A narrow frame can have an empty rectangle: at a width of 10 the first step is 0.4, rounded
    // to 0, and no row is touched. The offsets fit both bitmaps only if a and b were prepared for
    // the same frame size.
    for (int y = r.Top; y < r.Bottom && r.Left < r.Right; ++y)
        std::memcpy(frame.ScanLine(y) + size_t(r.Left) * pixelBytes, b.frame.ScanLine(y) + size_t(r.Left) * pixelBytes,
                    size_t(r.Right - r.Left) * pixelBytes);
    return frame;
}

void WriteClipFrames(const ClipFrameMaker& maker, TAviWriter_2& writer, const ClipPlan& plan,
                     const std::function<void(int)>& progress, const std::function<void()>& pump, int& framesWritten)
{
    const int n = int(plan.paths.size());
    // False once the file is full: the frames still to come are left out.
    const auto add = [&](const TBitmap& frame) {
        writer.AddFrame(frame);
        // Asked after each frame, so that a frame refused for the limit is not counted.
        if (writer.ClipFull())
            return false;
        ++framesWritten;
        return true;
    };
    if (!plan.transition) {
        for (int i = 0; i < n; ++i) {
            progress(i);
            const ClipPicture picture = maker.Prepare(plan.paths[i]);
            if (i == 0)
                writer.InitVideo(picture.frame);
            if (!add(picture.frame))
                return;
            pump();
        }
        return;
    }
    // Has to precede InitVideo, because the frame time goes into the file's headers when the clip
    // is opened.
    writer.SetFrameTime(40);
    const int held = HeldFrames(plan.frameTime);
    // Each picture is loaded once: the one coming in is the next one held.
    ClipPicture a;
    for (int i = 0; i + 1 < n; ++i) {
        progress(i);
        if (i == 0)
            a = maker.Prepare(plan.paths[0]);
        // For the first pair both pictures are loaded before InitVideo, so an unreadable one
        // raises before the clip is started.
        ClipPicture b = maker.Prepare(plan.paths[i + 1]);
        if (i == 0)
            writer.InitVideo(a.frame);
        for (int k = 0; k < held; ++k)
            if (!add(a.frame))
                return;
        pump();
        for (int j = 1; j <= WipeFrames; ++j)
            if (!add(maker.Wipe(a, b, plan.wipe, j)))
                return;
        pump();
        a = std::move(b);
    }
}
