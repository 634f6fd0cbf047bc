// A frame's content taken from another frame, a bitmap, any other graphic or a
// picture holder; and a frame given to a bitmap.

#include "formats/gif/GifDib.h"
#include "formats/gif/GifExtensions.h"
#include "formats/gif/GifImage.h"
#include "formats/gif/GifReduce.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"

#include <array>
#include <cstring>

namespace {

// A copy of an extension that belongs to the given frame.
std::unique_ptr<TGIFExtension> CopyExtension(const TGIFExtension& source, TGIFSubImage* frame)
{
    // Create comes from the source's own class, so the copy has the same type and the static casts
    // of the source below hold. A new extension class with data needs its own branch here, or its
    // copies keep only what the constructor sets.
    std::unique_ptr<TGIFExtension> copy = source.ClassType().Create(frame);
    if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(copy.get())) {
        const auto& from = static_cast<const TGIFGraphicControlExtension&>(source);
        control->BlockSize = from.BlockSize;
        control->PackedFields = from.PackedFields;
        control->DelayTime = from.DelayTime;
        control->TransparentColorIndex = from.TransparentColorIndex;
        control->Terminator = from.Terminator;
    } else if (auto* text = dynamic_cast<TGIFTextExtension*>(copy.get())) {
        const auto& from = static_cast<const TGIFTextExtension&>(source);
        text->BlockSize = from.BlockSize;
        text->Left = from.Left;
        text->Top = from.Top;
        text->GridWidth = from.GridWidth;
        text->GridHeight = from.GridHeight;
        text->CellWidth = from.CellWidth;
        text->CellHeight = from.CellHeight;
        text->ForegroundColorIndex = from.ForegroundColorIndex;
        text->BackgroundColorIndex = from.BackgroundColorIndex;
        text->Lines = from.Lines;
    } else if (auto* comment = dynamic_cast<TGIFCommentExtension*>(copy.get())) {
        comment->Lines = static_cast<const TGIFCommentExtension&>(source).Lines;
    } else if (auto* application = dynamic_cast<TGIFApplicationExtension*>(copy.get())) {
        const auto& from = static_cast<const TGIFApplicationExtension&>(source);
        // The identifier is copied for every application extension, the looping one too, because
        // that class serves more than one identifier.
        application->AppId = from.AppId;
        if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(application)) {
            loop->LoopCount = static_cast<const TGIFAppExtNSLoop&>(source).LoopCount;
            loop->BufferSize = static_cast<const TGIFAppExtNSLoop&>(source).BufferSize;
        } else if (auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(application)) {
            unknown->Blocks = static_cast<const TGIFUnknownAppExtension&>(source).Blocks;
        }
    }
    return copy;
}

// The last colours met and their indexes: the 24-bit row import looks here
// before it searches the colour table.
class TColorCache {
public:
    // Searches from the newest entry back through the ring and returns the colour's table index,
    // or -1 when it is not held.
    int Find(TColor color) const
    {
        int slot = last_;
        for (int step = 0; step < Slots; ++step) {
            // Slots fill in order, so the first unused one met going back ends the search. After
            // three stores the walk is 2, 1, 0, then 7, which is unused.
            if (!used_[static_cast<size_t>(slot)])
                return -1;
            if (colors_[static_cast<size_t>(slot)] == color)
                return indexes_[static_cast<size_t>(slot)];
            slot = slot == 0 ? Slots - 1 : slot - 1;
        }
        return -1;
    }
    // Overwrites the oldest entry once the ring is full: the ninth store lands in slot 0 again. It
    // does not look for duplicates, so call it only after Find has missed.
    void Store(TColor color, int index)
    {
        last_ = (last_ + 1) % Slots;
        colors_[static_cast<size_t>(last_)] = color;
        indexes_[static_cast<size_t>(last_)] = index;
        used_[static_cast<size_t>(last_)] = true;
    }

private:
    static constexpr int Slots = 8;
    std::array<TColor, Slots> colors_{};
    std::array<int, Slots> indexes_{};
    // Needed because the zeroed colours equal black; without these flags, black would be found at
    // index 0 before it was ever stored.
    std::array<bool, Slots> used_{};
    // Starts at the last slot, so that the first Store steps round to slot 0.
    int last_ = Slots - 1;
};

// Mask rows of a bitmap: one byte per pixel, non-zero where the bitmap shows
// its transparent colour.
std::vector<uint8_t> TransparentColorMask(const TBitmap& bitmap)
{
    // System colours are resolved to plain RGB first, so that they can be compared with pixel
    // colours.
    const TColor key = ColorToRGB(bitmap.TransparentColor());
    // One byte per pixel, row after row without padding, the same layout as the frame's Pixels;
    // ApplyMask pairs the two by position. At width 10, pixel 3 of row 2 is byte 23.
    std::vector<uint8_t> mask(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()), 0);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            mask[static_cast<size_t>(y) * static_cast<size_t>(bitmap.Width()) + static_cast<size_t>(x)]
                = bitmap.PixelColor(x, y) == key ? 1 : 0;
    return mask;
}

// An icon's mask: the pixels its image leaves clear.
std::vector<uint8_t> IconMask(const TIcon& icon)
{
    // The conversion gives 32-bit pixels that can be read as QRgb, whatever the icon's own format.
    const QImage image = icon.Image().convertToFormat(QImage::Format_ARGB32);
    std::vector<uint8_t> mask(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()), 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // GIF transparency is all or nothing, so partial alpha is split at the middle: 127 becomes
        // transparent, 128 stays visible.
        for (int x = 0; x < image.width(); ++x)
            mask[static_cast<size_t>(y) * static_cast<size_t>(image.width()) + static_cast<size_t>(x)]
                = qAlpha(line[x]) < 128 ? 1 : 0;
    }
    return mask;
}

// A metafile's mask: drawn over white and over black, the two combined by
// exclusive or, so the places it paints are 0 and its background is not.
std::vector<uint8_t> MetafileMask(const TMetafile& metafile)
{
    const auto drawnOver = [&](TColor background) {
        TBitmap bitmap(metafile.Width(), metafile.Height());
        bitmap.Canvas().Brush.Color = background;
        bitmap.Canvas().FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
        bitmap.Canvas().Draw(0, 0, const_cast<TMetafile&>(metafile));
        return bitmap;
    };
    const TBitmap overWhite = drawnOver(clWhite);
    const TBitmap overBlack = drawnOver(clBlack);
    const auto width = static_cast<size_t>(overWhite.Width());
    std::vector<uint8_t> mask(width * static_cast<size_t>(overWhite.Height()), 0);
    for (int y = 0; y < overWhite.Height(); ++y) {
        const uint8_t* white = overWhite.ScanLine(y);
        const uint8_t* black = overBlack.ScanLine(y);
        // An untouched pixel gives 255 ^ 0 = 255 and an opaquely painted one gives 0. A pixel that
        // lets part of the background through differs as well and so counts as background. The
        // offsets need three bytes per pixel in both bitmaps.
        for (size_t x = 0; x < width; ++x)
            mask[static_cast<size_t>(y) * width + x] = (white[3 * x] ^ black[3 * x])
                | (white[3 * x + 1] ^ black[3 * x + 1]) | (white[3 * x + 2] ^ black[3 * x + 2]);
    }
    return mask;
}

// The graphic as a 24-bit bitmap of its size: an icon or a metafile drawn at
// 0,0 (assigned when drawing fails), any other graphic assigned (drawn when
// that fails). A second failure is passed on.
TBitmap BitmapOf(const TGraphic& source, bool drawFirst)
{
    TBitmap bitmap;
    const auto draw = [&] {
        // Starts from a new bitmap, so nothing is left over from an assign that failed half-way.
        bitmap = TBitmap(source.Width(), source.Height());
        bitmap.Canvas().Draw(0, 0, const_cast<TGraphic&>(source));
    };
    const auto assign = [&] { bitmap.Assign(source); };
    try {
        drawFirst ? draw() : assign();
    } catch (const Exception&) {
        drawFirst ? assign() : draw();
    }
    return bitmap;
}

}  // namespace

void TGIFSubImage::Assign(const TGIFSubImage& source)
{
    // Clear below would otherwise wipe the very frame being copied.
    if (&source == this)
        return;
    Clear();
    // A frame that holds only extensions (those after the last image) keeps
    // them in the copy too, so that a copy saves what the source saves.
    for (int i = 0; i < source.Extensions.Count(); ++i)
        Extensions.Add(CopyExtension(*source.Extensions[i], this));
    // Its colour table too: the header written gives the colour resolution of
    // every table the picture holds.
    LocalColorMap.Assign(source.LocalColorMap);
    if (source.IsEmpty())
        return;
    // Position, size and pixels travel together, since Pixels holds exactly Width bytes for each
    // row.
    SetFrameRect(source.Left, source.Top, source.Width, source.Height);
    PackedFields = source.PackedFields;
    Transparent = source.Transparent;
    Pixels = source.Pixels;
    // An already rendered image is duplicated, so each frame owns its own and the copy need not
    // render it again.
    if (source.Bitmap)
        Bitmap = std::make_unique<TBitmap>(*source.Bitmap);
}

void TGIFSubImage::Assign(const TGraphic& source)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        ImportBitmap(*bitmap);
        return;
    }
    // Cleared before the empty test, so an empty graphic leaves an empty frame and not the old
    // content.
    Clear();
    if (source.Empty())
        return;
    const auto* icon = dynamic_cast<const TIcon*>(&source);
    const auto* metafile = dynamic_cast<const TMetafile*>(&source);
    // The bitmap carries colours only. What an icon or metafile leaves clear is added afterwards
    // by ApplyMask, which needs the pixels and colour table made here.
    ImportBitmap(BitmapOf(source, icon || metafile));
    if (icon)
        ApplyMask(IconMask(*icon));
    else if (metafile)
        ApplyMask(MetafileMask(*metafile));
}

void TGIFSubImage::ImportBitmap(const TBitmap& source)
{
    Clear();
    if (source.Empty())
        return;
    SetWidth(source.Width());
    SetHeight(source.Height());
    // The bitmap whose rows become the pixels: paletted bitmaps as they are,
    // deeper ones reduced to a palette with the picture's settings.
    std::unique_ptr<TBitmap> rows;
    const TPixelFormat format = source.PixelFormat();
    if (format == pf1bit || format == pf4bit || format == pf8bit) {
        rows = std::make_unique<TBitmap>(source);
    } else {
        // The reduction works on a copy, as the source is const. A frame without a picture uses
        // the unit's default settings.
        TBitmap deep(source);
        rows = ReduceToPalette(deep, Picture ? Picture->ReductionMethod : GIFDefaultReductionMethod,
                               Picture ? Picture->DitherMethod : GIFDefaultDitherMethod,
                               Picture ? Picture->PaletteBits : GIFDefaultPaletteBits, nullptr);
    }
    // Needs the width and height set above, and must come before ImportRows writes into Pixels.
    AllocatePixels();
    const auto report = [this](TProgressStage stage, int percent) {
        if (Picture)
            Picture->ReportProgress(stage, percent, false, QStringLiteral("Converting..."));
    };
    report(psStarting, 0);
    try {
        ImportRows(*rows);
        // The mask is taken from the source and not from the reduced rows, where reduction may
        // have altered the transparent colour. It comes after the rows because it overwrites their
        // indexes.
        if (source.Transparent())
            ApplyMask(TransparentColorMask(source));
    } catch (...) {
        report(psEnding, 0);
        throw;
    }
    report(psEnding, 100);
}

void TGIFSubImage::ImportRows(TBitmap& bitmap)
{
    const TPixelFormat format = bitmap.PixelFormat();
    const bool paletted = format == pf1bit || format == pf4bit || format == pf8bit;
    // Paletted rows are read in their own depth, so their indexes carry over unchanged; anything
    // else is read as 24-bit colour.
    TDIBReader reader(bitmap, paletted ? format : pf24bit);
    if (paletted) {
        // The palette is taken over in its order, which keeps the indexes copied below pointing at
        // the right colours.
        const std::vector<TRGBQuad>& quads = bitmap.Palette();
        LocalColorMap.FromRGBQuads(quads.data(), static_cast<int>(quads.size()));
    }
    TColorCache cache;
    for (int y = 0; y < Height; ++y) {
        // The product is made in 64 bits, so tall images cannot overflow it. With 200 rows, row 64
        // reports 32 percent.
        if (y % ProgressRows == 0 && Picture)
            Picture->ReportProgress(psRunning, static_cast<int>(static_cast<long long>(y) * 100 / Height), false,
                                    QStringLiteral("Converting..."));
        const uint8_t* source = reader.RowAddress(y);
        uint8_t* target = Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
        switch (format) {
        // Copies Width bytes only, leaving out any padding at the end of the bitmap's row.
        case pf8bit: std::memcpy(target, source, static_cast<size_t>(Width)); break;
        case pf4bit:
            // Two pixels share a byte, the left one in the high half: 0x3A gives 3, then 10.
            for (int x = 0; x < Width; ++x)
                target[x] = static_cast<uint8_t>(x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 0x0F);
            break;
        case pf1bit:
            // The leftmost pixel is the highest bit: 0xA0 begins 1, 0, 1. Pixel 10 is in byte 1,
            // shifted right by 5.
            for (int x = 0; x < Width; ++x)
                target[x] = static_cast<uint8_t>((source[x / 8] >> (7 - x % 8)) & 1);
            break;
        default:
            for (int x = 0; x < Width; ++x) {
                // The bytes lie in the order blue, green, red. The colour table grows as new
                // colours turn up, and the cache spares a table search for colours met recently.
                const uint8_t* bgr = source + static_cast<ptrdiff_t>(x) * 3;
                const TColor color = RGB(bgr[2], bgr[1], bgr[0]);
                int index = cache.Find(color);
                if (index < 0) {
                    index = LocalColorMap.AddIfMissing(color);
                    cache.Store(color, index);
                }
                target[x] = static_cast<uint8_t>(index);
            }
            break;
        }
    }
}

void TGIFSubImage::ApplyMask(const std::vector<uint8_t>& mask)
{
    LocalColorMap.SortByUse();
    // Without a colour table there is nothing to extend, and with 256 entries no index is left
    // that fits a byte. The frame then stays opaque. The count is tested after SortByUse, so the
    // table as that call leaves it decides.
    if (LocalColorMap.Count == 0 || LocalColorMap.Count == 256)
        return;
    // A separate entry, even if the table already has black; sharing that one would turn the
    // image's real black pixels transparent too.
    const int transparentIndex = LocalColorMap.Add(clBlack);
    bool masked = false;
    // The mask may differ in size from the frame, so only the part both have is walked.
    const size_t pixels = std::min(mask.size(), Pixels.size());
    for (size_t i = 0; i < pixels; ++i)
        if (mask[i] != 0) {
            Pixels[i] = static_cast<uint8_t>(transparentIndex);
            masked = true;
        }
    // Nothing was transparent, so the extra colour is taken out again and no control extension is
    // added.
    if (!masked) {
        LocalColorMap.Delete(transparentIndex);
        return;
    }
    // Recolouring the pixels is not enough: the flag and index in a graphic control extension are
    // what make a reader treat that colour as transparent.
    auto control = std::make_unique<TGIFGraphicControlExtension>(this);
    control->SetTransparent(true);
    control->SetTransparentIndex(transparentIndex);
    Extensions.Add(std::move(control));
    // An image rendered earlier would still show the pixels without the mask.
    FreeBitmap();
}
