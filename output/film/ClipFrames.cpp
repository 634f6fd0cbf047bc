#include "output/film/ClipFrames.h"

#include "main/catalogue/StretchGraphic.h"
#include "output/AviWriter_2.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/StretchMaps.h"

#include <algorithm>
#include <cstring>

namespace {

// The frame-space span [first, last) showing the source span [from, to) of
// a side: through the stretch map, or shifted by the centring offset.
std::pair<int, int> FrameSpan(const std::vector<int>* map, int offset, int frameSide, int from, int to)
{
    int first = frameSide, last = 0;
    for (int x = 0; x < frameSide; ++x) {
        const int s = map ? (*map)[size_t(x)] : x - offset;
        if (s >= from && s < to) {
            first = std::min(first, x);
            last = x + 1;
        }
    }
    return {first, std::max(first, last)};
}

// Loads a picture file through the picture classes.
void Load(TPicture& picture, const QString& path)
{
    try {
        picture.LoadFromFile(path);
    } catch (const Exception& error) {
        const QString text = error.Message();
        if (text.contains(path))
            throw EUnreadablePicture(text);
        throw EUnreadablePicture(QStringLiteral("Cannot read the picture '") + path + QStringLiteral("'.\r") + text);
    }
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

TBitmap& ClipFrameMaker::OwnSize(const ClipPicture& picture) const
{
    if (!picture.ownSize) {
        TPicture loaded;
        Load(loaded, picture.path);
        picture.ownSize = std::make_shared<TBitmap>(DrawnAtOwnSize(*loaded.Graphic(), route_.format));
    }
    return *picture.ownSize;
}

TBitmap ClipFrameMaker::Fit(const TBitmap& picture) const
{
    if (!route_.compressed) {
        TBitmap frame = picture;
        Stretch(frame, route_.width, route_.height);
        return frame;
    }
    if (!FitsHere())
        return picture;
    // As the writer fits a frame, so that its own fitting copies this one unchanged.
    TBitmap frame(route_.width, route_.height, route_.format);
    TCanvas& canvas = frame.Canvas();
    if (route_.stretch) {
        canvas.DrawBitmap(Rect(0, 0, route_.width, route_.height), picture);
    } else {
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
    ClipPicture prepared{TBitmap(), path, QSize(graphic.Width(), graphic.Height()), nullptr};
    const bool stretched = !route_.compressed || route_.stretch;
    if (stretched && FitsHere() && dynamic_cast<TJPEGImage*>(&graphic)) {
        // Drawn straight to the frame: the JPEG decodes at the scale that covers it.
        prepared.frame = TBitmap(route_.width, route_.height, route_.compressed ? route_.format : pf24bit);
        prepared.frame.Canvas().StretchDraw(Rect(0, 0, route_.width, route_.height), graphic);
        return prepared;
    }
    prepared.frame = Fit(DrawnAtOwnSize(graphic, route_.format));
    return prepared;
}

TBitmap ClipFrameMaker::Wipe(const ClipPicture& a, const ClipPicture& b, WipeKind kind, int j) const
{
    const int w = a.source.width(), h = a.source.height();
    const TRect r = WipeRect(kind, w, h, j);
    if (a.source != b.source || !FitsHere()) {
        // Composed at the pictures' own size, then fitted as a picture of the clip.
        TBitmap composed = OwnSize(a);
        composed.Canvas().CopyRect(r, OwnSize(b).Canvas(), r);
        return Fit(composed);
    }
    // The fitted pictures are the same pixels as the fitted composed picture:
    // each frame pixel shows one source pixel, from b where that lies in r.
    TBitmap frame = a.frame;
    const int fw = frame.Width(), fh = frame.Height();
    const bool stretched = !route_.compressed || route_.stretch;
    const StretchMaps maps = stretched ? StretchIndexMaps(w, h, fw, fh) : StretchMaps();
    const auto [x0, x1] = FrameSpan(stretched ? &maps.columns : nullptr, (fw - w) / 2, fw, r.Left, r.Right);
    const auto [y0, y1] = FrameSpan(stretched ? &maps.rows : nullptr, (fh - h) / 2, fh, r.Top, r.Bottom);
    const size_t pixelBytes = frame.PixelFormat() == pf32bit ? 4 : 3;
    for (int y = y0; y < y1 && x0 < x1; ++y)
        std::memcpy(frame.ScanLine(y) + size_t(x0) * pixelBytes, b.frame.ScanLine(y) + size_t(x0) * pixelBytes,
                    size_t(x1 - x0) * pixelBytes);
    return frame;
}

void WriteClipFrames(const ClipFrameMaker& maker, TAviWriter_2& writer, const ClipPlan& plan,
                     const std::function<void(int)>& progress, const std::function<void()>& pump, int& framesWritten)
{
    const int n = int(plan.paths.size());
    const auto add = [&](const TBitmap& frame) {
        writer.AddFrame(frame);
        ++framesWritten;
    };
    if (!plan.transition) {
        for (int i = 0; i < n; ++i) {
            progress(i);
            const ClipPicture picture = maker.Prepare(plan.paths[i]);
            if (i == 0)
                writer.InitVideo(picture.frame);
            add(picture.frame);
            pump();
        }
        return;
    }
    writer.SetFrameTime(40);
    const int held = HeldFrames(plan.frameTime);
    // Each picture is loaded once: the one coming in is the next one held.
    ClipPicture a;
    for (int i = 0; i + 1 < n; ++i) {
        progress(i);
        if (i == 0)
            a = maker.Prepare(plan.paths[0]);
        ClipPicture b = maker.Prepare(plan.paths[i + 1]);
        if (i == 0)
            writer.InitVideo(a.frame);
        for (int k = 0; k < held; ++k)
            add(a.frame);
        pump();
        for (int j = 1; j <= WipeFrames; ++j)
            add(maker.Wipe(a, b, plan.wipe, j));
        pump();
        a = std::move(b);
    }
}
