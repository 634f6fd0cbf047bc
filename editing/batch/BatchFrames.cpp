/*
 * Applies an edit to the frames of a GIF or the pages of a TIFF and keeps them separate.
 * EditFrames replays the animation on a Screen and edits the whole composed picture for each
 * frame; Move then finds the frame's new rectangle and the old pixel behind each new one, and
 * Replace stores the result with a new palette. EditTiffPages loads the pages, edits them one by
 * one and writes them together. The small functions tell callers the number of frames or pages and
 * whether frames can be kept.
 */
#include "editing/batch/BatchFrames.h"

#include "formats/gif/GifExtensions.h"
#include "formats/gif/GifImage.h"
#include "formats/gif/GifLookup.h"
#include "formats/imaging/ImagingBlocks.h"
#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingTiff.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <optional>
#include <vector>

// Empty frames are left out because EditFrames skips them too, so the count matches the number of
// edits. A GIF with nothing but empty frames gives 0; a picture of another kind gives 1.
int FrameCountOf(const TGraphic& picture)
{
    const auto* gif = dynamic_cast<const TGIFImage*>(&picture);
    if (!gif)
        return 1;
    int frames = 0;
    for (int i = 0; i < gif->FrameList.Count(); ++i)
        frames += gif->Frame(i)->IsEmpty() ? 0 : 1;
    return frames;
}

namespace {

bool IsTiffName(const QString& fileName)
{
    const QString extension = ExtractFileExt(fileName).toLower();
    return extension == QLatin1String(".tif") || extension == QLatin1String(".tiff");
}

}  // namespace

// The name decides first: a file without a TIFF extension counts as one page and is not opened. A
// count below 1 from the format is raised to 1.
int TiffPageCount(const QString& fileName)
{
    TTiffFileFormat* format = FormatRegistryFindByClass<TTiffFileFormat>();
    if (!IsTiffName(fileName) || !format)
        return 1;
    return std::max<int>(1, format->DirectoryCount(fileName));
}

// False means that the target has no TIFF name or no TIFF format is registered, and nothing was
// done; unreadable pages throw instead. An empty edit is allowed and keeps the pages' content, but
// shown is called without a check and must be set.
bool EditTiffPages(const QString& source, const QString& target, const std::function<void(TBitmap&)>& edit,
                   const std::function<void(const TBitmap&)>& shown)
{
    TTiffFileFormat* format = FormatRegistryFindByClass<TTiffFileFormat>();
    if (!IsTiffName(target) || !format)
        return false;
    TDynImageDataArray pages;
    if (!format->LoadImagesFromFile(source, pages, false) || pages.empty())
        throw EImagingError(QStringLiteral("The pages of \"%1\" cannot be read.").arg(source));
    for (size_t i = 0; i < pages.size(); ++i) {
        TBitmap page;
        ConvertImageToBitmap(pages[i], page);
        // One pixel layout for edit, whatever the page was stored as. The page also goes back into
        // the array in the format edit leaves it in, not in its original one.
        page.SetPixelFormat(pf24bit);
        if (edit)
            edit(page);
        shown(page);
        ImageRelease(pages[i]);
        ConvertBitmapToImage(page, pages[i]);
    }
    // Writing starts only after the last page has been edited, so an edit that throws leaves the
    // target untouched.
    ReplaceFile(target, [&](TStream& stream) {
        if (!format->SaveImagesToStream(stream, TImageSpan(pages.data(), pages.size()), false))
            throw EImagingError(QStringLiteral("Error while saving image (file format: tif)."));
    });
    return true;
}

// Whole is the geometry for which EditFrames gives up at once. The extension tested is that of the
// target, since that is where the frames would have to be stored.
bool FramesWritable(FrameGeometry geometry, const QString& target)
{
    return geometry != FrameGeometry::Whole && ExtractFileExt(target).toLower() == QLatin1String(".gif");
}

namespace {

// Where the geometry takes the pixels of a screen of one size to a screen of another.
class Move {
public:
    Move(FrameGeometry geometry, QSize before, QSize after) : geometry_(geometry), before_(before), after_(after) {}

    // The size edit must give a screen of the old size, or an empty size when any will do.
    QSize ExpectedSize() const
    {
        switch (geometry_) {
        case FrameGeometry::TurnRight:
        case FrameGeometry::TurnLeft: return before_.transposed();
        // A default QSize is -1 by -1 and so not valid, which EditFrames takes as no demand on the
        // size.
        case FrameGeometry::Scale: return {};
        default: return before_;
        }
    }

    // A frame's rectangle on the new screen.
    QRect Rect(const QRect& r) const
    {
        const int w = before_.width(), h = before_.height();
        switch (geometry_) {
        // On a screen 100 wide, a frame at left 10 and 30 wide moves to 100 - 10 - 30 = 60.
        case FrameGeometry::FlipHorizontal: return {w - r.left() - r.width(), r.top(), r.width(), r.height()};
        case FrameGeometry::FlipVertical: return {r.left(), h - r.top() - r.height(), r.width(), r.height()};
        // The old bottom edge becomes the left one. On a 100 by 80 screen, a 30 by 40 frame at
        // (10, 20) gets left 80 - 20 - 40 = 20 and top 10, and measures 40 by 30.
        case FrameGeometry::TurnRight: return {h - r.top() - r.height(), r.left(), r.height(), r.width()};
        case FrameGeometry::TurnLeft: return {r.top(), w - r.left() - r.width(), r.height(), r.width()};
        case FrameGeometry::Scale: {
            // Both edges are scaled, rather than the start and the length, so that neighbouring
            // frames round their common edge alike.
            const auto [left, right] = Span(r.left(), r.width(), w, after_.width());
            const auto [top, bottom] = Span(r.top(), r.height(), h, after_.height());
            return {left, top, right - left, bottom - top};
        }
        default: return r;
        }
    }

    // The pixel of the old screen, inside the frame's old rectangle, that a
    // pixel of the new screen comes from.
    QPoint Source(QPoint p, const QRect& old) const
    {
        const int w = before_.width(), h = before_.height();
        switch (geometry_) {
        // These are the inverse of Rect for single pixels, hence the extra 1: on a screen 100
        // wide, new column 0 comes from old column 99.
        case FrameGeometry::FlipHorizontal: return {w - 1 - p.x(), p.y()};
        case FrameGeometry::FlipVertical: return {p.x(), h - 1 - p.y()};
        case FrameGeometry::TurnRight: return {p.y(), h - 1 - p.x()};
        case FrameGeometry::TurnLeft: return {w - 1 - p.y(), p.x()};
        case FrameGeometry::Scale: {
            // Takes the old pixel under the centre of the new one: from 10 to 4 pixels, x = 1
            // gives 3 * 10 / 8 = 3. The 64-bit factors keep the product from overflowing.
            const int x = int((2LL * p.x() + 1) * w / (2LL * after_.width()));
            const int y = int((2LL * p.y() + 1) * h / (2LL * after_.height()));
            // Rounded edges can lead to a pixel just outside the old frame. EditedPixels indexes
            // the frame's rows with this result unchecked, so it has to stay inside.
            return {std::clamp(x, old.left(), old.right()), std::clamp(y, old.top(), old.bottom())};
        }
        default: return p;
        }
    }

private:
    // A span of the old side scaled to the new one, at least one pixel long.
    static std::pair<int, int> Span(int start, int length, int before, int after)
    {
        // Adding before rounds to the nearest pixel: from 10 to 4, edge 3 gives (24 + 10) / 20 = 1
        // and edge 4 gives (32 + 10) / 20 = 2.
        const auto scaled = [&](long long v) { return int((2 * v * after + before) / (2LL * before)); };
        // Leaves room for one pixel at the far end. From 10 to 4, a span at 9 of length 1 scales
        // to 4 and 4; first is lowered to 3 and last stays 4.
        int first = std::min(scaled(start), after - 1);
        const int last = std::clamp(scaled(start + length), first + 1, after);
        return {first, last};
    }

    FrameGeometry geometry_;
    QSize before_, after_;
};

// The screen as the frames draw on it, colours as 0xRRGGBB.
class Screen {
public:
    Screen(int width, int height, uint32_t background)
        : width_(width), height_(height), background_(background), pixels_(size_t(width) * size_t(height), background)
    {}

    // Draws the frame's opaque pixels.
    void Draw(TGIFSubImage& frame)
    {
        TGIFColorMap& map = frame.EffectiveColorMap();
        // No pixel index is negative, so -1 makes the comparison below fail for a frame without
        // transparency.
        const int transparent = frame.Transparent ? frame.TransparentIndex() : -1;
        // The loops run in screen coordinates over the visible part only; Left and Top are
        // subtracted again to reach the frame's own pixels.
        const QRect area = QRect(frame.Left, frame.Top, frame.Width, frame.Height) & QRect(0, 0, width_, height_);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uint8_t* row = frame.RowPixels(y - frame.Top);
            for (int x = area.left(); x <= area.right(); ++x) {
                const int index = row[x - frame.Left];
                // An index beyond the colour table is skipped like a transparent one: what was on
                // the screen stays, and Entries is not read past its colours.
                if (index != transparent && index < map.Count) {
                    const uint8_t* rgb = &map.Entries[size_t(index) * 3];
                    At(x, y) = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
                }
            }
        }
    }

    // Fills a rectangle with the background, as the disposal to the background does.
    void Clear(const QRect& rect)
    {
        const QRect area = rect & QRect(0, 0, width_, height_);
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::fill_n(&At(area.left(), y), area.width(), background_);
    }

    TBitmap Bitmap() const
    {
        TBitmap bitmap(width_, height_, pf24bit, TBitmap::RowsToFollow{});
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < width_; ++x) {
                const uint32_t c = pixels_[size_t(y) * size_t(width_) + size_t(x)];
                // The rows hold blue first, and blue is the lowest byte of the value: 0x112233 is
                // stored as 33, 22, 11.
                row[x * 3] = uint8_t(c);
                row[x * 3 + 1] = uint8_t(c >> 8);
                row[x * 3 + 2] = uint8_t(c >> 16);
            }
        }
        return bitmap;
    }

private:
    uint32_t& At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

    int width_, height_;
    uint32_t background_;
    std::vector<uint32_t> pixels_;
};

// The reverse of Screen::Bitmap. It steps three bytes a pixel, so the edit has to hand back a
// 24-bit bitmap.
uint32_t PixelAt(const TBitmap& bitmap, int x, int y)
{
    const uint8_t* bgr = bitmap.ScanLine(y) + x * 3;
    return uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

// The frame's new pixels: the edited screen inside its new rectangle, with
// the pixels that were transparent still so (-1).
std::vector<int64_t> EditedPixels(TGIFSubImage& frame, const QRect& old, const QRect& now, const Move& move,
                                  const TBitmap& edited)
{
    const int transparent = frame.Transparent ? frame.TransparentIndex() : -1;
    std::vector<int64_t> pixels;
    pixels.reserve(size_t(now.width()) * size_t(now.height()));
    for (int y = now.top(); y <= now.bottom(); ++y)
        for (int x = now.left(); x <= now.right(); ++x) {
            const QPoint source = move.Source({x, y}, old);
            // Source answers in screen coordinates, so the old corner is subtracted. This reads
            // the frame's old pixels and therefore has to finish before Replace overwrites them.
            const int index = frame.RowPixels(source.y() - old.top())[source.x() - old.left()];
            pixels.push_back(index == transparent ? -1 : int64_t(PixelAt(edited, x, y)));
        }
    return pixels;
}

// The palette of the colours: all of them when there are few enough, else
// the median cut's choice.
std::vector<uint32_t> PaletteOf(const std::vector<int64_t>& pixels, int room)
{
    QHash<uint32_t, int> seen;
    std::vector<uint32_t> palette;
    for (const int64_t pixel : pixels) {
        if (pixel < 0 || seen.contains(uint32_t(pixel)))
            continue;
        seen.insert(uint32_t(pixel), 0);
        palette.push_back(uint32_t(pixel));
        // One colour too many is enough to know that the exact list will not fit, so the search
        // stops there.
        if (int(palette.size()) > room)
            break;
    }
    if (int(palette.size()) <= room)
        return palette;
    std::vector<Color32> colours;
    // Each opaque pixel goes in, repeats included, so how often a colour occurs can count in the
    // reduction.
    for (const int64_t pixel : pixels)
        if (pixel >= 0)
            colours.push_back(Color32{uint32_t(pixel) | 0xFF000000u});
    // The reduction has to write its indexes somewhere, but they are not used: Replace maps the
    // pixels to the palette itself.
    std::vector<uint8_t> indexes(colours.size());
    std::vector<Color32> table(static_cast<size_t>(room));
    MedianCutReduce(int64_t(colours.size()), reinterpret_cast<const uint8_t*>(colours.data()), indexes.data(),
                    *FindFormatInfo(ifA8R8G8B8), *FindFormatInfo(ifIndex8), room, 0xFF, table.data());
    palette.clear();
    for (const Color32& c : table)
        palette.push_back(c.Color & 0xFFFFFF);
    return palette;
}

// The frame takes its new rectangle, pixels and a colour table of its own;
// a transparent frame's last entry is its transparent colour.
void Replace(TGIFSubImage& frame, const QRect& now, const std::vector<int64_t>& pixels)
{
    const bool transparent = frame.Transparent;
    // The transparent entry keeps its colour, which some readers show where
    // the frame is disposed of.
    TColor transparentColour = clBlack;
    // Read before LocalColorMap is cleared, because the effective map may be that very table.
    if (TGIFColorMap& map = frame.EffectiveColorMap(); transparent && frame.TransparentIndex() < map.Count)
        transparentColour = map.ColorAt(frame.TransparentIndex());
    // A transparent frame gives up one place: 255 colours plus the transparent entry fill the 256
    // that a one-byte index can reach.
    const std::vector<uint32_t> colours = PaletteOf(pixels, transparent ? 255 : 256);
    TLogPalette entries;
    for (const uint32_t c : colours)
        entries.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
    // Made from the same list, in the same order, as the local table below, because the index it
    // finds is stored as an index into that table.
    TSlowColorLookup lookup(MakePalette(entries));
    // The new rectangle comes before the pixels, since the loop below fills frame.Pixels row by
    // row for the new width and height.
    frame.SetFrameRect(now.left(), now.top(), now.width(), now.height());
    frame.LocalColorMap.Clear();
    for (const uint32_t c : colours)
        frame.LocalColorMap.Add(RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
    const int transparentIndex = transparent ? frame.LocalColorMap.Add(transparentColour) : -1;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int64_t pixel = pixels[i];
        uint8_t r, g, b;
        frame.Pixels[i] = pixel < 0
            ? uint8_t(transparentIndex)
            : lookup.MapColor(uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), r, g, b);
    }
    if (transparent)
        frame.ControlExtension->SetTransparentIndex(transparentIndex);
    frame.FreeBitmap();
}

// A frame without a control extension counts as one that stays on the screen.
int DisposalOf(const TGIFSubImage& frame)
{
    return frame.ControlExtension ? frame.ControlExtension->DisposalMethod() : dmNone;
}

}  // namespace

// False comes back for Whole, or when the first edit's size does not suit the geometry; the
// picture is then unchanged. Later problems throw, and by then the header and earlier frames may
// already be replaced, so after an exception the picture is neither the old nor the new one.
bool EditFrames(TGIFImage& picture, FrameGeometry geometry, const std::function<void(TBitmap&)>& edit,
                const std::function<void(const TBitmap&)>& shown)
{
    if (geometry == FrameGeometry::Whole)
        return false;
    // Kept apart from the header, which takes the new size at the first frame, while Screen and
    // the old rectangles go on in the old one.
    const QSize before(picture.Header.ScreenWidth, picture.Header.ScreenHeight);
    const TGIFColorMap& global = picture.Header.GlobalColorMap;
    const int backgroundIndex = picture.Header.BackgroundColorIndex;
    uint32_t background = 0;
    // An index outside the global table, or no table at all, leaves the background black.
    if (backgroundIndex < global.Count) {
        const uint8_t* rgb = &global.Entries[size_t(backgroundIndex) * 3];
        background = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    Screen screen(before.width(), before.height(), background);
    std::optional<Move> move;
    for (int i = 0; i < picture.FrameList.Count(); ++i) {
        TGIFSubImage& frame = *picture.Frame(i);
        if (frame.IsEmpty())
            continue;
        const QRect old(frame.Left, frame.Top, frame.Width, frame.Height);
        // A frame beyond the edge would be mirrored or turned to a place outside the edited
        // bitmap, where PixelAt reads without a check.
        if (!QRect(QPoint(0, 0), before).contains(old))
            throw EInvalidGraphicOperation(QStringLiteral("A frame lies outside the picture"));
        const int disposal = DisposalOf(frame);
        std::optional<Screen> saved;
        // The copy has to be taken before Draw, as this disposal returns to the screen without the
        // frame.
        if (disposal == dmPrevious)
            saved = screen;
        screen.Draw(frame);
        TBitmap edited = screen.Bitmap();
        edit(edited);
        const QSize after(edited.Width(), edited.Height());
        // The first frame that is not empty settles the new size, and the header changes only once
        // it has passed: 100 by 80 turned right must give 80 by 100. Later frames have to match
        // that size.
        if (!move) {
            move.emplace(geometry, before, after);
            const QSize expected = move->ExpectedSize();
            if (after.isEmpty() || (expected.isValid() && after != expected))
                return false;
            picture.Header.ScreenWidth = after.width();
            picture.Header.ScreenHeight = after.height();
        } else if (after != QSize(picture.Header.ScreenWidth, picture.Header.ScreenHeight)) {
            throw EInvalidGraphicOperation(QStringLiteral("The edit changed the frame's size"));
        }
        const QRect now = move->Rect(old);
        Replace(frame, now, EditedPixels(frame, old, now, *move, edited));
        shown(edited);
        // Disposal comes after the edit and works on the old screen with the old rectangle, so the
        // next frame is drawn over what a viewer would have left there.
        if (disposal == dmBackground)
            screen.Clear(old);
        else if (saved)
            screen = std::move(*saved);
    }
    picture.FreeComposedBitmap();
    return true;
}
