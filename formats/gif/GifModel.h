#pragma once
// The GIF object model: header with the logical screen and the global colour
// table, frames with their descriptors, local colour tables, index pixels and
// the extensions that stand in front of them. A picture owns its header and its
// frame list; lists own their items; every item knows its picture.

#include "formats/gif/GifCommon.h"
#include "platform/graphics/Types.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

class TBitmap;
class TCanvas;
class TGraphic;
class TGIFImage;
class TGIFSubImage;
class TGIFExtension;
class TGIFGraphicControlExtension;

// GIF versions as bytes.
constexpr uint8_t gvNone = 0, gv87a = 1, gv89a = 2;

class TGIFItem {
public:
    explicit TGIFItem(TGIFImage* picture) : Picture(picture) {}
    virtual ~TGIFItem() = default;
    TGIFItem(const TGIFItem&) = delete;
    TGIFItem& operator=(const TGIFItem&) = delete;

    TGIFImage* Picture;

    virtual uint8_t NeededVersion() const { return gv87a; }
    // Passes the warning, this item as sender, to the picture.
    virtual void Warn(int severity, const QString& message);
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
};

// An owning list of items in order.
template <class T>
class TGIFList {
public:
    explicit TGIFList(TGIFImage* picture) : Picture(picture) {}
    ~TGIFList() { Clear(); }
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;

    TGIFImage* Picture;

    int Count() const { return static_cast<int>(items_.size()); }
    T* operator[](int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    int Add(std::unique_ptr<T> item)
    {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    void Delete(int index) { items_.erase(items_.begin() + index); }
    // Takes the item out without freeing it; nullptr when it is not listed.
    std::unique_ptr<T> Remove(T* item)
    {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->get() == item) {
                std::unique_ptr<T> taken = std::move(*it);
                items_.erase(it);
                return taken;
            }
        return nullptr;
    }
    void Clear()
    {
        while (!items_.empty())
            Delete(0);
    }
    void Warn(int severity, const QString& message);

private:
    std::vector<std::unique_ptr<T>> items_;
};

// Zero-filled storage whose zeroing is left to the system's allocator, so a
// large frame costs only the memory its pixels actually touch.
template <class T>
struct TZeroedAllocator {
    using value_type = T;
    TZeroedAllocator() = default;
    template <class U>
    TZeroedAllocator(const TZeroedAllocator<U>&) noexcept
    {}
    T* allocate(size_t n)
    {
        if (void* p = std::calloc(n, sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    // Elements made without a value keep the allocator's zeros.
    template <class U>
    void construct(U*) noexcept
    {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const TZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
};
using TPixelBuffer = std::vector<uint8_t, TZeroedAllocator<uint8_t>>;

// (use count, entry index) for each of the 256 possible indexes.
struct TColorUse {
    int Count = 0;
    int Index = 0;
};
using TColorUseTable = std::array<TColorUse, 256>;
using TIndexMap = std::array<uint8_t, 256>;

class TGIFColorMap {
public:
    virtual ~TGIFColorMap() = default;

    // Colour triples in file order (red, green, blue), Capacity entries.
    std::vector<uint8_t> Entries;
    int Count = 0;
    int Capacity = 0;
    bool Sorted = false;

    void Assign(const TGIFColorMap& source);
    void Clear();
    void Reserve(int count);
    int Add(TColor color);
    int AddIfMissing(TColor color);
    int IndexOf(TColor color) const;
    void Delete(int index);
    TColor ColorAt(int index);
    int IndexBits() const { return BitsForColors(Count); }
    // Up to 256 entries of a logical palette; none leaves the table empty.
    void FromPalette(const HPALETTE& palette);
    void FromRGBQuads(const TRGBQuad* quads, int count);
    // Up to 256 entries of the colour table of a device-independent bitmap
    // (the platform keeps no device contexts: the bitmap stands for the one
    // it is selected into); a bitmap of more than 8 bits has none.
    void FromDIBColorTable(const TBitmap& bitmap);
    HPALETTE ToPalette() const;
    // Reads count triples exactly; the file's sort flag is not taken over.
    void LoadFromStream(TStream& stream, int count);
    // The Count triples, then zero triples up to 2^IndexBits entries; nothing
    // for an empty table.
    void SaveToStream(TStream& stream) const;
    // Orders the table by decreasing use, dropping unused colours when it moves
    // anything; true when the table is now sorted.
    virtual bool SortByUse();

    virtual void Warn(int severity, const QString& message) = 0;
    virtual void CountUses(TColorUseTable& uses) = 0;
    virtual void RemapPixels(const TIndexMap& map) = 0;
    virtual void ColorsChanged() = 0;
};

class TGIFHeader;

class TGIFGlobalColorMap : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader* header) : Header(header) {}
    TGIFHeader* Header;
    bool SortByUse() override;
    void Warn(int severity, const QString& message) override;
    void CountUses(TColorUseTable& uses) override;
    void RemapPixels(const TIndexMap& map) override;
    void ColorsChanged() override;
};

class TGIFLocalColorMap : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage* frame) : Frame(frame) {}
    TGIFSubImage* Frame;
    void Warn(int severity, const QString& message) override;
    void CountUses(TColorUseTable& uses) override;
    void RemapPixels(const TIndexMap& map) override;
    void ColorsChanged() override;
};

// The Logical Screen Descriptor and the global colour table.
class TGIFHeader : public TGIFItem {
public:
    explicit TGIFHeader(TGIFImage* picture);

    // The picture's width and height: 16-bit in the file, grown past that only
    // to hold frames.
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    uint8_t PackedFields = 0;  // 7 global table, 6-4 colour resolution, 3 sorted, 2-0 table size
    uint8_t BackgroundColorIndex = 0;
    uint8_t AspectRatio = 0;
    TGIFGlobalColorMap GlobalColorMap;

    void Clear();
    void Assign(const TGIFHeader& source);
    TColor BackgroundColor() { return GlobalColorMap.ColorAt(BackgroundColorIndex); }
    int IndexBits() const { return GlobalColorMap.IndexBits(); }
    int ColorResolution() const { return IndexBits() - 1; }
    // Packed fields from the picture's colour maps.
    void RebuildPackedFields();
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
};

class TGIFExtensionList : public TGIFList<TGIFExtension> {
public:
    using TGIFList::TGIFList;
    // Reads every extension in front of a frame's image.
    void LoadFromStream(TStream& stream, TGIFSubImage* frame);
};

// One frame: image descriptor, local colour table, index pixels, extensions,
// and once rendered its bitmap, mask and palette.
class TGIFSubImage : public TGIFItem {
public:
    explicit TGIFSubImage(TGIFImage* picture);
    ~TGIFSubImage() override;

    // Image Descriptor (the separator 0x2C is implied).
    int Left = 0, Top = 0, Width = 0, Height = 0;
    uint8_t PackedFields = 0;  // 7 local table, 6 interlaced, 5 sorted, 2-0 table size

    TGIFLocalColorMap LocalColorMap;
    TGIFExtensionList Extensions;
    // Colour indexes, rows from the top.
    TPixelBuffer Pixels;
    int PixelBytes() const { return static_cast<int>(Pixels.size()); }
    bool Transparent = false;
    TGIFGraphicControlExtension* ControlExtension = nullptr;
    std::unique_ptr<TBitmap> Bitmap;
    // Monochrome bitmap of the frame's size; 1 bits (white) mark transparent pixels.
    std::unique_ptr<TBitmap> Mask;
    bool MaskPending = true;
    HPALETTE FramePalette;

    bool IsEmpty() const;
    void SetFrameRect(int left, int top, int width, int height);
    void SetWidth(int value) { SetFrameRect(Left, Top, value, Height); }
    void SetHeight(int value) { SetFrameRect(Left, Top, Width, value); }
    TRect BoundsRect() const { return Bounds(Left, Top, Width, Height); }
    TGIFColorMap& EffectiveColorMap();
    bool Interlaced() const { return (PackedFields & 0x40) != 0; }
    int IndexBits() const { return LocalColorMap.IndexBits(); }
    int ColorResolution() const { return IndexBits() - 1; }
    uint8_t NeededVersion() const override;
    // The transparent index of the control extension (0 without one).
    int TransparentIndex() const;

    void AllocatePixels();
    void NeedPixels();
    uint8_t* RowPixels(int y);
    void Clear();
    void SetPalette(const HPALETTE& palette);
    void FreeBitmap();

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    // Optimizing: borders of the transparent index removed; pixels equal to
    // those of the previous frame made transparent.
    void TrimTransparentBorder();
    void MaskRepeatedPixels(TGIFSubImage* previous);

    // Import: from another frame (its descriptor, pixels, colours and copies of
    // its extensions), a bitmap (paletted ones copied, deeper ones reduced with
    // the picture's settings) or any other graphic.
    void Assign(const TGIFSubImage& source);
    void Assign(const TGraphic& source);

    // Rendering and drawing.
    TBitmap* FrameBitmap();
    bool MaskReady();
    HPALETTE Palette();
    void DrawFrame(TCanvas& canvas, const TRect& rect, bool tile, bool transparent);
    // Where the frame lands when rect stands for the whole logical screen: its
    // scaled place, or with tile every tile of its own size.
    std::vector<TRect> Places(const TRect& rect, bool tile) const;
    // The frame's bitmap as an image to draw, its transparent pixels clear when
    // asked for and a mask exists. The images of the frames shown last are
    // kept (kKeptShownImages of them), so that a short animation repeating its
    // frames does not convert them again while a long one keeps only a few
    // 32-bit images beside its 8-bit bitmaps.
    QImage ShownImage(bool transparent);
    static constexpr uint64_t kKeptShownImages = 4;
    // Makes ready ahead what DrawFrame needs on this canvas: the bitmap (and
    // mask), and the image only where a place is not drawn straight.
    void PrepareDraw(const TCanvas& canvas, const TRect& rect, bool tile, bool transparent);

private:
    std::unique_ptr<TBitmap> Render(bool dithered);
    void ImportBitmap(const TBitmap& source);
    // The bitmap's rows become the pixels and its colours the local table.
    void ImportRows(TBitmap& bitmap);
    // Pixels whose mask byte is not 0 take a new transparent black entry.
    void ApplyMask(const std::vector<uint8_t>& mask);

    // Whether the bitmap lands on place at its own size in a 24-bit bitmap:
    // its rows are then written there through the colour table (indices past
    // it black), leaving the pixels the mask clears, with no 32-bit image.
    bool DrawsStraight(const TCanvas& canvas, const TRect& place) const;
    void DrawStraight(TBitmap& target, const TRect& place, bool clear) const;
    // Drops the shown images of the frames not among the latest shown.
    void DropOlderShownImages();

    QImage shownImage_;
    bool shownClear_ = false;
    uint64_t shownStamp_ = 0;
};

class TGIFImageList : public TGIFList<TGIFSubImage> {
public:
    using TGIFList::TGIFList;
    void LoadFromStream(TStream& stream, TGIFImage* picture);
};

// The trailer byte 0x3B.
class TGIFTrailer : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
};
