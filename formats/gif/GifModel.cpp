/*
 * Holds the colour tables, the screen header and the frames of a GIF picture and keeps them in
 * step. Edits to a colour table end in ColorsChanged, which resets the palette of the picture or
 * of the one frame, so that a bitmap drawn in other colours can be dropped. Sorting by use runs in
 * the base table, while the global and local tables supply the counting and remapping for the
 * frames that index them. Frames allocate pixels on resizing or first access and enlarge the
 * header's screen when they reach past it. Warnings go up to the picture, if there is one.
 */
#include "formats/gif/GifModel.h"

#include "formats/gif/GifDib.h"
#include "formats/gif/GifExtensions.h"
#include "formats/gif/GifImage.h"
#include "formats/gif/GifLzw.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <utility>

// ---- items and lists

void TGIFItem::Warn(int severity, const QString& message)
{
    if (Picture)
        Picture->ReportWarning(this, severity, message);
}

template <class T>
void TGIFList<T>::Warn(int severity, const QString& message)
{
    if (Picture)
        Picture->ReportWarning(this, severity, message);
}

// The template body is visible only in this source, so a list of another item type needs its own
// line here to link.
template void TGIFList<TGIFExtension>::Warn(int, const QString&);
template void TGIFList<TGIFSubImage>::Warn(int, const QString&);

// ---- colour maps

void TGIFColorMap::Assign(const TGIFColorMap& source)
{
    // Copying onto itself would zero Entries before reading them.
    if (&source == this)
        return;
    Capacity = source.Capacity;
    Count = source.Count;
    Sorted = source.Sorted;
    Entries.assign(static_cast<size_t>(Capacity) * 3, 0);
    std::copy_n(source.Entries.begin(), static_cast<size_t>(Count) * 3, Entries.begin());
    ColorsChanged();
}

void TGIFColorMap::Clear()
{
    Entries.clear();
    Entries.shrink_to_fit();
    Count = 0;
    Capacity = 0;
    Sorted = false;
}

void TGIFColorMap::Reserve(int count)
{
    if (count < Capacity)
        return;
    // Up to 16 colours take 16 entries, then the size goes in steps of 32 up to 256: 17 gives 32,
    // 33 gives 64.
    Capacity = count <= 16 ? 16 : std::min(256, (count + 31) / 32 * 32);
    Entries.resize(static_cast<size_t>(Capacity) * 3, 0);
}

int TGIFColorMap::Add(TColor color)
{
    if (Count >= 256)
        RaiseGifError(GifText::TableOverflow);
    if (Count >= Capacity)
        Reserve(Count + 1);
    uint8_t* entry = &Entries[static_cast<size_t>(Count) * 3];
    entry[0] = GetRValue(color);
    entry[1] = GetGValue(color);
    entry[2] = GetBValue(color);
    ++Count;
    Sorted = false;
    ColorsChanged();
    return Count - 1;
}

int TGIFColorMap::AddIfMissing(TColor color)
{
    const int index = IndexOf(color);
    return index >= 0 ? index : Add(color);
}

int TGIFColorMap::IndexOf(TColor color) const
{
    const auto matches = [&](int i) {
        const uint8_t* entry = &Entries[static_cast<size_t>(i) * 3];
        return entry[0] == GetRValue(color) && entry[1] == GetGValue(color) && entry[2] == GetBValue(color);
    };
    // The direction matters only for duplicates: a sorted table yields the lowest matching index,
    // an unsorted one the highest.
    if (Sorted) {
        for (int i = 0; i < Count; ++i)
            if (matches(i))
                return i;
    } else {
        for (int i = Count - 1; i >= 0; --i)
            if (matches(i))
                return i;
    }
    return -1;
}

void TGIFColorMap::Delete(int index)
{
    if (index < 0 || index >= Count)
        RaiseGifError(GifText::InvalidColorIndex);
    // Later entries move down by one index and the tail is refilled with zeros to Capacity; pixels
    // that hold higher indexes are not remapped here.
    Entries.erase(Entries.begin() + index * 3, Entries.begin() + index * 3 + 3);
    Entries.resize(static_cast<size_t>(Capacity) * 3, 0);
    --Count;
    Sorted = false;
    ColorsChanged();
}

TColor TGIFColorMap::ColorAt(int index)
{
    if (index < 0 || index >= Count) {
        Warn(1, QString::fromLatin1(GifText::InvalidColorIndex));
        // An empty table has no entry 0 to fall back on, so it raises after the warning; otherwise
        // a bad index reads entry 0.
        if (Count == 0)
            RaiseGifError(GifText::TableEmpty);
        index = 0;
    }
    const uint8_t* entry = &Entries[static_cast<size_t>(index) * 3];
    return RGB(entry[0], entry[1], entry[2]);
}

void TGIFColorMap::FromPalette(const HPALETTE& palette)
{
    Clear();
    const int count = std::min(PaletteEntryCount(palette), 256);
    if (count == 0)
        return;
    Reserve(count);
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& entry = (*palette)[static_cast<size_t>(i)];
        Entries[static_cast<size_t>(i) * 3] = entry.peRed;
        Entries[static_cast<size_t>(i) * 3 + 1] = entry.peGreen;
        Entries[static_cast<size_t>(i) * 3 + 2] = entry.peBlue;
    }
    Count = count;
    ColorsChanged();
}

void TGIFColorMap::FromDIBColorTable(const TBitmap& bitmap)
{
    const std::vector<TRGBQuad>& table = bitmap.Palette();
    FromRGBQuads(table.data(), static_cast<int>(table.size()));
}

void TGIFColorMap::FromRGBQuads(const TRGBQuad* quads, int count)
{
    Clear();
    count = std::min(count, 256);
    // Returns before quads is read, so an empty table may come with a null pointer, as
    // FromDIBColorTable can pass.
    if (count <= 0)
        return;
    Reserve(count);
    for (int i = 0; i < count; ++i) {
        Entries[static_cast<size_t>(i) * 3] = quads[i].rgbRed;
        Entries[static_cast<size_t>(i) * 3 + 1] = quads[i].rgbGreen;
        Entries[static_cast<size_t>(i) * 3 + 2] = quads[i].rgbBlue;
    }
    Count = count;
    ColorsChanged();
}

HPALETTE TGIFColorMap::ToPalette() const
{
    if (Count == 0)
        return nullptr;
    TLogPalette entries(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i)
        entries[static_cast<size_t>(i)] = {Entries[static_cast<size_t>(i) * 3], Entries[static_cast<size_t>(i) * 3 + 1],
                                           Entries[static_cast<size_t>(i) * 3 + 2], PC_NOCOLLAPSE};
    return MakePalette(std::move(entries));
}

void TGIFColorMap::LoadFromStream(TStream& stream, int count)
{
    Clear();
    Reserve(count);
    // Count stays 0 until the read has returned, so a read that throws leaves no half-filled table
    // in use.
    ReadExact(stream, Entries.data(), static_cast<int64_t>(count) * 3);
    Count = count;
}

namespace {

// Partition-exchange sort of uses[low..high] by use count, highest first.
void SortUses(TColorUseTable& uses, int low, int high)
{
    while (low < high) {
        const int pivot = uses[static_cast<size_t>((low + high) / 2)].Count;
        int left = low;
        int right = high;
        while (left <= right) {
            // Both scans stop at an equal count, which keeps them inside the range but also lets
            // ties change places: two entries with one use each come out as 1, 0.
            while (uses[static_cast<size_t>(left)].Count > pivot)
                ++left;
            while (uses[static_cast<size_t>(right)].Count < pivot)
                --right;
            if (left <= right) {
                std::swap(uses[static_cast<size_t>(left)], uses[static_cast<size_t>(right)]);
                ++left;
                --right;
            }
        }
        if (low < right)
            SortUses(uses, low, right);
        low = left;
    }
}

}  // namespace

bool TGIFColorMap::SortByUse()
{
    if (Count <= 1)
        return false;
    Sorted = true;
    TColorUseTable uses;
    // Covers 256 values whatever Count is, since a pixel byte may hold an index past the table;
    // only the first Count rows are sorted.
    for (int i = 0; i < 256; ++i)
        uses[static_cast<size_t>(i)] = {0, i};
    CountUses(uses);
    SortUses(uses, 0, Count - 1);
    bool inOrder = true;
    for (int i = 0; i < Count; ++i)
        inOrder = inOrder && uses[static_cast<size_t>(i)].Index == i;
    // The pixels already fit, so nothing is remapped, and unused entries at the end stay.
    if (inOrder)
        return true;

    TIndexMap map;
    for (int i = 0; i < 256; ++i)
        map[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Old index to new rank: uses 5, 0, 9 rank the entries as 2, 0, 1, so map[2] = 0, map[0] = 1,
    // map[1] = 2, and with entry 1 unused Count drops to 2.
    for (int rank = 0; rank < Count; ++rank)
        map[static_cast<size_t>(uses[static_cast<size_t>(rank)].Index)] = static_cast<uint8_t>(rank);
    // Must run while Count is still the old one: the global table compares the background index
    // with it, and EffectiveColorMap checks whether the table is empty.
    RemapPixels(map);
    const std::vector<uint8_t> old = Entries;
    int used = Count;
    for (int rank = 0; rank < Count; ++rank) {
        std::copy_n(old.begin() + uses[static_cast<size_t>(rank)].Index * 3, 3, Entries.begin() + rank * 3);
        if (uses[static_cast<size_t>(rank)].Count == 0 && used == Count)
            used = rank;
    }
    Count = used;
    ColorsChanged();
    return true;
}

namespace {

void CountFrameUses(TGIFSubImage& frame, TColorUseTable& uses)
{
    for (uint8_t pixel : frame.Pixels)
        ++uses[pixel].Count;
}

void RemapFrame(TGIFSubImage& frame, const TIndexMap& map)
{
    for (uint8_t& pixel : frame.Pixels)
        pixel = map[pixel];
    // A transparent index left at its old value would make another colour transparent; it is
    // touched only where the extension says it is in use.
    for (int i = 0; i < frame.Extensions.Count(); ++i)
        if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(frame.Extensions[i]);
            control && control->Transparent())
            control->TransparentColorIndex = map[control->TransparentColorIndex];
}

}  // namespace

bool TGIFGlobalColorMap::SortByUse()
{
    // Without frames nothing but the background could have a use, and the trimming would cut away
    // the rest of the table.
    if (!Header->Picture || Header->Picture->FrameList.Count() == 0)
        return false;
    return TGIFColorMap::SortByUse();
}

void TGIFGlobalColorMap::Warn(int severity, const QString& message)
{
    if (Header->Picture)
        Header->Picture->ReportWarning(this, severity, message);
}

// The background colour counts as one use, so that a sort keeps the colour a
// frame disposed to the background shows even when no pixel holds it.
void TGIFGlobalColorMap::CountUses(TColorUseTable& uses)
{
    TGIFImage* picture = Header->Picture;
    // Frames with colours of their own index another table and are passed over; RemapPixels has to
    // choose the same frames.
    for (int i = 0; picture && i < picture->FrameList.Count(); ++i)
        if (&picture->Frame(i)->EffectiveColorMap() == this)
            CountFrameUses(*picture->Frame(i), uses);
    if (Header->BackgroundColorIndex < Count)
        ++uses[Header->BackgroundColorIndex].Count;
}

void TGIFGlobalColorMap::RemapPixels(const TIndexMap& map)
{
    TGIFImage* picture = Header->Picture;
    for (int i = 0; picture && i < picture->FrameList.Count(); ++i)
        if (&picture->Frame(i)->EffectiveColorMap() == this)
            RemapFrame(*picture->Frame(i), map);
    if (Header->BackgroundColorIndex < Count)
        Header->BackgroundColorIndex = map[Header->BackgroundColorIndex];
}

void TGIFGlobalColorMap::ColorsChanged()
{
    if (Header->Picture)
        Header->Picture->SetPalette(nullptr);
}

void TGIFLocalColorMap::Warn(int severity, const QString& message)
{
    if (Frame->Picture)
        Frame->Picture->ReportWarning(this, severity, message);
}

void TGIFLocalColorMap::CountUses(TColorUseTable& uses) { CountFrameUses(*Frame, uses); }

void TGIFLocalColorMap::RemapPixels(const TIndexMap& map) { RemapFrame(*Frame, map); }

void TGIFLocalColorMap::ColorsChanged() { Frame->SetPalette(nullptr); }

// ---- header

TGIFHeader::TGIFHeader(TGIFImage* picture) : TGIFItem(picture), GlobalColorMap(this) {}

void TGIFHeader::Clear()
{
    GlobalColorMap.Clear();
    ScreenWidth = ScreenHeight = 0;
    PackedFields = BackgroundColorIndex = AspectRatio = 0;
}

void TGIFHeader::Assign(const TGIFHeader& source)
{
    if (&source == this)
        return;
    GlobalColorMap.Assign(source.GlobalColorMap);
    ScreenWidth = source.ScreenWidth;
    ScreenHeight = source.ScreenHeight;
    PackedFields = source.PackedFields;
    BackgroundColorIndex = source.BackgroundColorIndex;
    AspectRatio = source.AspectRatio;
}

// ---- frames

TGIFSubImage::TGIFSubImage(TGIFImage* picture) : TGIFItem(picture), LocalColorMap(this), Extensions(picture) {}

TGIFSubImage::~TGIFSubImage() { Extensions.Clear(); }

// A frame that has a size but no buffer yet also counts as empty.
bool TGIFSubImage::IsEmpty() const { return Pixels.empty() || Width == 0 || Height == 0; }

void TGIFSubImage::SetFrameRect(int left, int top, int width, int height)
{
    const bool resized = width != Width || height != Height;
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    // A pure move keeps pixels and bitmap; a new size discards both, and the pixel content is not
    // carried over.
    if (resized) {
        FreeBitmap();
        AllocatePixels();
    }
    if (!Picture)
        return;
    TGIFHeader& header = Picture->Header;
    bool warned = false;
    if (header.ScreenWidth < left + width) {
        // A screen width still at 0 grows silently, a set one warns. With width 100, a frame at
        // left 80 and 30 wide makes it 110.
        if (header.ScreenWidth >= 1) {
            Warn(1, QString::fromLatin1(GifText::WidthTooSmall));
            warned = true;
        }
        header.ScreenWidth = left + width;
    }
    if (header.ScreenHeight < top + height) {
        if (header.ScreenHeight > 0) {
            Warn(1, QString::fromLatin1(GifText::HeightTooSmall));
            warned = true;
        }
        header.ScreenHeight = top + height;
    }
    if (warned)
        Warn(1, QString::fromLatin1(GifText::ExceedsScreen));
}

// The local table wins if it has colours. With both empty, or without a picture, the empty local
// one comes back, so callers must expect Count to be 0.
TGIFColorMap& TGIFSubImage::EffectiveColorMap()
{
    if (LocalColorMap.Count > 0 || !Picture || Picture->Header.GlobalColorMap.Count == 0)
        return LocalColorMap;
    return Picture->Header.GlobalColorMap;
}

// Extension blocks and the sort flag came with GIF89a, so a frame with neither fits the older
// version.
uint8_t TGIFSubImage::NeededVersion() const { return LocalColorMap.Sorted || Extensions.Count() > 0 ? gv89a : gv87a; }

// 0 is also a real index, so it does not tell whether the frame has a transparent colour.
int TGIFSubImage::TransparentIndex() const { return ControlExtension ? ControlExtension->TransparentIndex() : 0; }

void TGIFSubImage::AllocatePixels()
{
    Pixels.clear();
    Pixels.shrink_to_fit();
    if (Width > 0 && Height > 0) {
        CheckPixelCount(Width, Height);
        Pixels = TPixelBuffer(static_cast<size_t>(Width) * static_cast<size_t>(Height));
    }
}

void TGIFSubImage::NeedPixels()
{
    if (!Pixels.empty())
        return;
    AllocatePixels();
    if (Pixels.empty())
        RaiseGifError(GifText::ImageEmpty);
}

uint8_t* TGIFSubImage::RowPixels(int y)
{
    if (y < 0 || y >= Height)
        RaiseGifError(GifText::InvalidPixel);
    // Allocates on first use; the pointer is good until a resize or Clear replaces the buffer.
    NeedPixels();
    return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
}

void TGIFSubImage::Clear()
{
    Extensions.Clear();
    LocalColorMap.Clear();
    Pixels.clear();
    Pixels.shrink_to_fit();
    // The frame keeps its position, and the screen in the header does not shrink, because
    // SetFrameRect only raises it.
    SetFrameRect(Left, Top, Width, 0);
    SetFrameRect(Left, Top, 0, 0);
    Transparent = false;
    ControlExtension = nullptr;
    FreeBitmap();
}

void TGIFSubImage::FreeBitmap()
{
    shownImage_ = QImage();
    Bitmap.reset();
    Mask.reset();
    MaskPending = true;
}

void TGIFSubImage::SetPalette(const HPALETTE& palette)
{
    if (palette == FramePalette)
        return;
    FramePalette = palette;
    // Compares colours, not handles: another palette object with equal colours keeps the bitmap.
    // Mask stays in either case, unlike in FreeBitmap.
    if (Bitmap && Bitmap->Palette() != PaletteQuads(palette)) {
        shownImage_ = QImage();
        Bitmap.reset();
        if (Picture) {
            Picture->PaletteModified = true;
            Picture->NotifyChange();
        }
    }
}
