// Rendering GIF frames to bitmaps and masks, and drawing them.

#include "formats/gif/GifDib.h"
#include "formats/gif/GifDither.h"
#include "formats/gif/GifImage.h"
#include "platform/graphics/Canvas.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Mask rows are whole 16-bit words, most significant bit first.
int MaskRowBytes(int width) { return (width + 15) / 16 * 2; }

// For x = 10 this sets 0x80 >> 2, that is 0x20, in the row's second byte. A set bit marks a
// transparent pixel.
void SetMaskBit(std::vector<uint8_t>& bits, int rowBytes, int x, int y)
{
    bits[static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + static_cast<size_t>(x / 8)]
        |= static_cast<uint8_t>(0x80 >> (x % 8));
}

std::unique_ptr<TBitmap> MaskBitmap(const std::vector<uint8_t>& bits, int width, int height)
{
    auto mask = std::make_unique<TBitmap>(width, height, pf1bit);
    mask->SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    const int rowBytes = MaskRowBytes(width);
    // The packed rows and the bitmap's rows may differ in length, so only the shared part is
    // copied. A width of 17 needs 4 packed bytes; bytes of the bitmap's row beyond the copied part
    // stay zero from the memset.
    const int copied = std::min(rowBytes, mask->BytesPerRow());
    for (int y = 0; y < height; ++y) {
        uint8_t* row = mask->ScanLine(y);
        std::memset(row, 0, static_cast<size_t>(mask->BytesPerRow()));
        std::memcpy(row, bits.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes),
                    static_cast<size_t>(copied));
    }
    return mask;
}

// The colour of an index; indexes beyond the table are black.
void EntryColor(const TGIFColorMap& map, int index, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    if (index < map.Count) {
        const uint8_t* entry = &map.Entries[static_cast<size_t>(index) * 3];
        red = entry[0];
        green = entry[1];
        blue = entry[2];
    } else {
        red = green = blue = 0;
    }
}

// The frame's bitmap with its mask turned into alpha: transparent pixels clear.
QImage TransparentImage(const TBitmap& bitmap, const TBitmap& mask)
{
    QImage image = bitmap.ToQImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* bits = mask.ScanLine(y);
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (bits[x / 8] & (0x80 >> (x % 8)))
                pixels[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

}  // namespace

// Looks for a palette in a fixed order: that of an existing bitmap, then the remembered
// FramePalette, then one chosen from the dithering setting and the colour maps. Render calls this
// while the frame has no bitmap yet, so the choice made here becomes the new bitmap's palette.
HPALETTE TGIFSubImage::Palette()
{
    if (Bitmap && !Bitmap->Palette().empty()) {
        // Handing back the same object when the colours agree avoids building a new palette on
        // each call.
        if (FramePalette && PaletteQuads(FramePalette) == Bitmap->Palette())
            return FramePalette;
        TLogPalette entries;
        for (const TRGBQuad& quad : Bitmap->Palette())
            entries.push_back({quad.rgbRed, quad.rgbGreen, quad.rgbBlue, 0});
        return MakePalette(std::move(entries));
    }
    if (FramePalette)
        return FramePalette;
    // A dithered frame needs the web palette, because Render maps its pixels with
    // TNetscapeColorLookup. The picture's own palette, used when there is no local table, is
    // returned without being remembered in FramePalette, so the picture is asked again next time.
    if (Picture && Picture->DitherWanted())
        FramePalette = MakeWebPalette();
    else if (LocalColorMap.Count == 0)
        return Picture ? Picture->GetPalette() : nullptr;
    else
        FramePalette = LocalColorMap.ToPalette();
    return FramePalette;
}

// Makes the 8-bit bitmap and, when one is still due, the transparency mask in the same pass.
// Undithered pixels keep their indexes, while dithered ones are looked up in the effective colour
// map and mapped to new indexes.
std::unique_ptr<TBitmap> TGIFSubImage::Render(bool dithered)
{
    auto bitmap = std::make_unique<TBitmap>();
    TDIBWriter writer(*bitmap, pf8bit, Width, Height, Palette());
    // Must be read before MaskPending is cleared on the next line. An existing Mask is kept as it
    // is.
    const bool buildMask = MaskPending && Transparent && !Mask;
    MaskPending = false;
    const int maskRowBytes = MaskRowBytes(Width);
    std::vector<uint8_t> maskBits;
    if (buildMask)
        maskBits.assign(static_cast<size_t>(maskRowBytes) * static_cast<size_t>(Height), 0);
    bool masked = false;
    const int transparentIndex = TransparentIndex();

    TNetscapeColorLookup lookup;
    TFloydSteinbergDitherer ditherer(Width, lookup);
    const TGIFColorMap& colors = EffectiveColorMap();
    uint8_t fill = 0;
    if (dithered && buildMask) {
        uint8_t red, green, blue;
        EntryColor(colors, transparentIndex, red, green, blue);
        fill = static_cast<uint8_t>(blue / 51 + MulDiv(6, green, 51) + MulDiv(36, red, 51) + 1);
    }

    for (int y = 0; y < Height; ++y) {
        // The product is taken in long long so that a large y times 100 cannot overflow; row 50 of
        // 200 reports 25.
        if (Picture && y % ProgressRows == 0)
            Picture->ReportProgress(psRunning, static_cast<int>(static_cast<long long>(y) * 100 / Height), false,
                                    QStringLiteral("Rendering..."));
        const uint8_t* source = Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
        uint8_t* target = writer.RowAddress(y);
        if (!dithered) {
            std::memcpy(target, source, static_cast<size_t>(Width));
            // With no mask to build, the loop ends at once and the row is just the copied indexes.
            for (int x = 0; buildMask && x < Width; ++x)
                if (source[x] == transparentIndex) {
                    SetMaskBit(maskBits, maskRowBytes, x, y);
                    masked = true;
                }
            continue;
        }
        // The dithering loop below skips transparent pixels, so they keep this value; writing it
        // first leaves no pixel of the row unset.
        if (buildMask)
            std::memset(target, fill, static_cast<size_t>(Width));
        while (ditherer.Column >= 0 && ditherer.Column < Width) {
            const int x = ditherer.Column;
            if (buildMask && source[x] == transparentIndex) {
                SetMaskBit(maskBits, maskRowBytes, x, y);
                masked = true;
                // MapPixel is not called for a transparent pixel, so the column is moved by hand;
                // otherwise the loop would stay on this pixel forever. The test uses the source
                // index, as the dithered index no longer tells which pixels are transparent.
                ditherer.Column += ditherer.Direction;
                continue;
            }
            uint8_t red, green, blue;
            EntryColor(colors, source[x], red, green, blue);
            target[x] = ditherer.MapPixel(red, green, blue, red, green, blue);
        }
        ditherer.EndRow();
    }
    writer.Store();
    // A frame marked transparent but without one transparent pixel gets no mask, and is then drawn
    // as opaque.
    if (masked)
        Mask = MaskBitmap(maskBits, Width, Height);
    return bitmap;
}

// Renders on first use and keeps the result; an empty frame gives null. The returned pointer
// belongs to the frame and lasts only until Bitmap is replaced, which MaskReady may do.
TBitmap* TGIFSubImage::FrameBitmap()
{
    if (Bitmap || IsEmpty())
        return Bitmap.get();
    const auto report = [this](TProgressStage stage, int percent) {
        if (Picture)
            Picture->ReportProgress(stage, percent, stage == psEnding && Picture->PaletteModified,
                                    QStringLiteral("Rendering..."));
    };
    report(psStarting, 0);
    try {
        // The cached drawing image was made from an earlier bitmap and must not outlive it.
        shownImage_ = QImage();
        Bitmap = Render(Picture && Picture->DitherWanted());
    } catch (...) {
        // Closes the progress that psStarting opened, even when rendering fails. Bitmap is not
        // assigned in that case, so a later call tries again.
        report(psEnding, 0);
        throw;
    }
    report(psEnding, 100);
    // Sent after Bitmap is set, so whoever reacts and asks for the bitmap gets the finished one
    // instead of starting another rendering.
    if (Picture && Picture->PaletteModified)
        Picture->NotifyChange();
    return Bitmap.get();
}

// The mask is a by-product of Render, so a pending mask means dropping the bitmap and rendering
// again. Call this before taking a pointer from FrameBitmap, as ShownImage and DrawFrame do.
bool TGIFSubImage::MaskReady()
{
    if (MaskPending && Transparent) {
        shownImage_ = QImage();
        Bitmap.reset();
        FrameBitmap();
    }
    return Mask != nullptr;
}

std::vector<TRect> TGIFSubImage::Places(const TRect& rect, bool tile) const
{
    std::vector<TRect> places;
    if (!Picture)
        return places;
    const int pictureWidth = Picture->Width();
    const int pictureHeight = Picture->Height();
    if (!tile) {
        // Scales the frame's edges from picture to target size. With a picture 100 wide drawn into
        // a rectangle 200 wide at 10, a frame at 25 with width 50 covers 60 to 160. The right edge
        // is scaled from Left + Width, not from the width alone, so frames that touch in the
        // picture share the same rounded edge.
        places.push_back(Rect(rect.Left + MulDiv(Left, rect.Width(), pictureWidth),
                              rect.Top + MulDiv(Top, rect.Height(), pictureHeight),
                              rect.Left + MulDiv(Left + Width, rect.Width(), pictureWidth),
                              rect.Top + MulDiv(Top + Height, rect.Height(), pictureHeight)));
    } else if (pictureWidth > 0 && pictureHeight > 0) {
        // Tiles are not scaled and repeat at the picture's size, not the frame's. The check above
        // keeps the steps positive, without which these loops would not end.
        for (int y = rect.Top + Top; y < rect.Bottom; y += pictureHeight)
            for (int x = rect.Left + Left; x < rect.Right; x += pictureWidth)
                places.push_back(Bounds(x, y, Width, Height));
    }
    return places;
}

namespace {

// The bitmap as an opaque image ready to draw: an 8-bit one in one pass through
// its colour table (indices past it black), any other through its own conversion.
QImage OpaqueImage(const TBitmap& bitmap)
{
    if (bitmap.PixelFormat() != pf8bit)
        return bitmap.ToQImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::array<QRgb, 256> table;
    // With all 256 entries set, any byte can be used as an index without a range check.
    table.fill(qRgb(0, 0, 0));
    const std::vector<TRGBQuad>& palette = bitmap.Palette();
    for (size_t i = 0; i < std::min<size_t>(palette.size(), table.size()); ++i)
        table[i] = qRgb(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* in = bitmap.ScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x)
            out[x] = table[in[x]];
    }
    return image;
}

}  // namespace

// Returns the image to draw, rebuilt only when it was dropped or when the wish for transparency
// changed. The caller gets its own QImage, which stays valid if another frame later drops the
// cached one.
QImage TGIFSubImage::ShownImage(bool transparent)
{
    const bool clear = transparent && Transparent && MaskReady();
    // Must follow MaskReady, which may replace the bitmap, and must precede the lock, since
    // rendering reports progress and may notify of a change.
    TBitmap* bitmap = FrameBitmap();
    if (!bitmap) {
        shownImage_ = QImage();
        return shownImage_;
    }
    // Making and dropping images is plain computation: nothing under the lock
    // calls out.
    std::unique_lock<std::mutex> lock;
    if (Picture)
        lock = std::unique_lock(Picture->ShownImagesLock());
    if (shownImage_.isNull() || shownClear_ != clear) {
        shownImage_ = clear ? TransparentImage(*bitmap, *Mask).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            : OpaqueImage(*bitmap);
        shownClear_ = clear;
        DropOlderShownImages();
    }
    return shownImage_;
}

// Expects the caller to hold the picture's image lock, as it clears the images of other frames.
// Stamps are given when an image is made, not when a cached one is reused. If kKeptShownImages
// were 3, stamp 10 would drop images stamped 7 or lower and keep 8 and 9.
void TGIFSubImage::DropOlderShownImages()
{
    if (!Picture)
        return;
    shownStamp_ = Picture->NextShownStamp();
    for (int i = 0; i < Picture->FrameList.Count(); ++i) {
        TGIFSubImage* frame = Picture->Frame(i);
        if (frame != this && frame->shownStamp_ + kKeptShownImages <= shownStamp_)
            frame->shownImage_ = QImage();
    }
}

// True when rows can be copied without scaling or blending. It does not render, so FrameBitmap has
// to come first; without a bitmap the answer is false.
bool TGIFSubImage::DrawsStraight(const TCanvas& canvas, const TRect& place) const
{
    const TBitmap* target = canvas.Bitmap();
    return target && target->PixelFormat() == pf24bit && Bitmap && Bitmap->PixelFormat() == pf8bit
        && place.Width() == Bitmap->Width() && place.Height() == Bitmap->Height();
}

// Writes palette colours straight into the target's 24-bit rows. With clear set, Mask must exist,
// and pixels whose mask bit is set leave the target as it was.
void TGIFSubImage::DrawStraight(TBitmap& target, const TRect& place, bool clear) const
{
    std::array<std::array<uint8_t, 3>, 256> table{};
    const std::vector<TRGBQuad>& palette = Bitmap->Palette();
    for (size_t i = 0; i < std::min<size_t>(palette.size(), table.size()); ++i)
        table[i] = {palette[i].rgbBlue, palette[i].rgbGreen, palette[i].rgbRed};
    // Clips to the target. For a place starting at -5 the first column written is 0, and the loop
    // below starts reading at source column 5.
    const int left = std::max(place.Left, 0), right = std::min(place.Right, target.Width());
    const int top = std::max(place.Top, 0), bottom = std::min(place.Bottom, target.Height());
    const TBitmap& source = *Bitmap;
    for (int y = top; y < bottom && left < right; ++y) {
        const uint8_t* in = source.ScanLine(y - place.Top);
        // A unique_ptr does not pass constness on to what it points at, so as_const is needed to
        // pick the const ScanLine.
        const uint8_t* bits = clear ? std::as_const(*Mask).ScanLine(y - place.Top) : nullptr;
        uint8_t* out = target.ScanLine(y) + static_cast<ptrdiff_t>(left) * 3;
        for (int x = left - place.Left; x < right - place.Left; ++x, out += 3)
            if (!bits || !(bits[x / 8] & (0x80 >> (x % 8))))
                std::memcpy(out, table[in[x]].data(), 3);
    }
}

void TGIFSubImage::DrawFrame(TCanvas& canvas, const TRect& rect, bool tile, bool transparent)
{
    if (!Picture)
        return;
    // Settled before the bitmap is used, for the same reason as in ShownImage: a pending mask
    // replaces it.
    const bool clear = transparent && Transparent && MaskReady();
    if (!FrameBitmap())
        return;
    QImage image;  // made only for a place the rows cannot be written into straight
    for (const TRect& place : Places(rect, tile)) {
        if (DrawsStraight(canvas, place)) {
            DrawStraight(*canvas.Bitmap(), place, clear);
            continue;
        }
        // Made at most once per call and shared by the remaining places, which matters when
        // tiling.
        if (image.isNull())
            image = ShownImage(transparent);
        if (image.isNull())
            return;
        canvas.DrawImage(place, image);
    }
}

// Does the costly work of DrawFrame ahead of time without drawing. The drawing image is made only
// if some place fails the DrawsStraight test that DrawFrame applies too; with no places at all
// nothing fails and none is made.
void TGIFSubImage::PrepareDraw(const TCanvas& canvas, const TRect& rect, bool tile, bool transparent)
{
    if (transparent && Transparent)
        MaskReady();
    if (!FrameBitmap())
        return;
    const std::vector<TRect> places = Places(rect, tile);
    if (!std::all_of(places.begin(), places.end(), [&](const TRect& place) { return DrawsStraight(canvas, place); }))
        ShownImage(transparent);
}
