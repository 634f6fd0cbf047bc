#pragma once
// TIEBitmap: the raster image container a scan fills. One image of a width,
// height and pixel format, kept in memory (one 64-byte aligned block stored
// bottom-up, or top-down segments when one block cannot be had), in a
// temporary file read and written a row at a time, or in a platform bitmap
// it wraps. Rows are reached by index, 0 being the top row.

#include "acquire/container/ColorSpaces.h"
#include "acquire/container/FileBuffer.h"
#include "acquire/container/IEMask.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

enum TIEPixelFormat : uint8_t { ienull, ie1g, ie8p, ie8g, ie16g, ie24RGB, ie32f, ieCMYK, ieRGB48, ieCIELab, ie32RGB };
enum TIELocation : uint8_t { ieMemory, ieFile, ieTBitmap };

int IEBitsPerPixel(TIEPixelFormat format);
int IEChannelCount(TIEPixelFormat format);
// A platform colour passed as a number, as blue, green, red.
IEBgr IEColorToBgr(double value);
// A fill value truncated to a whole number, limited to what 64 bits hold
// (not a number reads as 0).
int64_t IETruncate(double value);
// Pixel x of a row of 1-bit pixels, the first pixel in the high bit of its byte.
inline bool RowBit(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

// The one allocator behind every memory image: 64-byte aligned, zero-filled.
// Tests make it refuse blocks above a size to reach segments and the file.
namespace iealloc {
struct Free {
    bool owned = true;  // false: the block belongs to someone else and is left to them
    void operator()(uint8_t* p) const;
};
using Block = std::unique_ptr<uint8_t[], Free>;
// nullptr when the block cannot be had.
Block Allocate(int64_t size);
void RefuseAbove(int64_t size);  // -1: refuse nothing
}  // namespace iealloc

// What the view's drawing reads to adjust the display; the container only
// keeps, copies and streams it.
struct TIEDisplayAdjustments {
    std::array<float, 4> values{};
    uint8_t flag = 0;
    int32_t integer = 0;
};

// Settings shared by every container.
struct TIEBitmapDefaults {
    static inline int64_t DefaultFileStoreThreshold = -1;
    static inline bool AllowSegmentedMemory = true;
    static inline bool AllowFileFallback = true;
    static inline int RedToGray = 21, GreenToGray = 71, BlueToGray = 8;
};

// A rectangle of an image by its top-left pixel and size.
struct TIERect {
    int x, y, width, height;
};

// The thirteen operations every image container offers, in their order.
class TIEBaseBitmap {
public:
    virtual ~TIEBaseBitmap() = default;
    // Row y, 0 being the top row.
    virtual uint8_t* ScanlinePtr(int y) = 0;
    virtual int BitsPerPixel() = 0;
    virtual int Height() = 0;
    virtual int Width() = 0;
    virtual TIEPixelFormat PixelFormat() = 0;
    virtual int RowLength() = 0;
    // 256 entries of blue, green, red; null when there is no palette.
    virtual uint8_t* PaletteBuffer() = 0;
    // Indexes outside the palette leave the colour as it was, or write nothing.
    virtual void GetPaletteColor(int index, IEBgr& color) const = 0;
    virtual void SetPaletteColor(int index, IEBgr color) = 0;
    virtual int PaletteCount() const = 0;
    virtual bool Allocate(int width, int height, TIEPixelFormat format) = 0;
    // A copy of the source's image; a source of another kind is ignored.
    virtual void AssignImage(TIEBaseBitmap& source) = 0;
    virtual void CopyPaletteTo(TIEBaseBitmap& target) const = 0;

protected:
    TIEBaseBitmap() = default;
    TIEBaseBitmap(const TIEBaseBitmap&) = default;
    TIEBaseBitmap& operator=(const TIEBaseBitmap&) = default;
};

class TIEBitmap final : public TIEBaseBitmap {
public:
    TIEBitmap();
    TIEBitmap(int width, int height, TIEPixelFormat format);
    ~TIEBitmap() override;
    TIEBitmap(const TIEBitmap&) = delete;
    TIEBitmap& operator=(const TIEBitmap&) = delete;

    // The thirteen base operations.
    uint8_t* ScanlinePtr(int y) override;
    int BitsPerPixel() override;
    int Height() override;
    int Width() override;
    TIEPixelFormat PixelFormat() override;
    int RowLength() override;
    uint8_t* PaletteBuffer() override { return palette_ ? palette_->data() : nullptr; }
    void GetPaletteColor(int index, IEBgr& color) const override;
    void SetPaletteColor(int index, IEBgr color) override;
    int PaletteCount() const override { return paletteCount_; }
    bool Allocate(int width, int height, TIEPixelFormat format) override;
    void AssignImage(TIEBaseBitmap& source) override;
    void AssignImage(TBitmap& source) { CopyFromTBitmap(source); }
    void CopyPaletteTo(TIEBaseBitmap& target) const override;

    int ChannelCount();
    TIELocation Location() const { return location_; }
    void SetLocation(TIELocation location);
    void SetFileStoreThreshold(int64_t bytes) { fileStoreThreshold_ = bytes; }
    TIEDataAccess Access() const { return access_; }
    void SetAccess(TIEDataAccess access) { access_ = access; }
    void SetPaletteColors(int colors) { paletteColors_ = colors; }
    void SetMonoConversion(uint8_t mode) { monoConversion_ = mode; }
    double BlackValue() const { return blackValue_; }
    double WhiteValue() const { return whiteValue_; }
    void SetBlackValue(double v) { blackValue_ = v; }
    void SetWhiteValue(double v) { whiteValue_ = v; }
    bool Full() const { return full_; }
    void SetFull(bool full) { full_ = full; }

    void WrapVclBitmap(TBitmap* bitmap, bool freeFirst);
    // Uses a block of someone else's as the pixel memory: RowLength x height
    // bytes, rows bottom-up as a device-independent bitmap stores them. The
    // block is never freed by the container and must outlive its use; false
    // (and an empty container) for a null block or an image that cannot be.
    bool WrapMemory(uint8_t* pixels, int width, int height, TIEPixelFormat format);
    // True while the pixel memory belongs to someone else.
    bool MemoryShared() const { return memory_ && !memory_.get_deleter().owned; }
    // The platform bitmap, after moving the image there; null when a platform
    // bitmap cannot hold its format (floating point, CMYK, 48-bit, Lab).
    TBitmap* GetVclBitmap();
    // The platform bitmap's canvas, likewise; an empty image gets an empty bitmap.
    TCanvas* Canvas();
    void MoveContentTo(TIEBitmap& target);
    void CopyImage(TIEBitmap& source);
    void FreeImage(bool withAlpha);
    uint8_t* GetRow(int y);
    void ReleaseRow(uint8_t* row);
    void Fill(double value);

    TIEBitmap& AlphaChannel();
    bool HasAlphaChannel() const { return alpha_ != nullptr; }
    void AttachAlphaChannel(std::unique_ptr<TIEBitmap> alpha);
    void RemoveAlphaChannel(bool merge, TColor background);
    uint8_t GetAlpha(int x, int y);
    void SetAlpha(int x, int y, uint8_t value);

    uint8_t GetByte(int x, int y) { return ScanlinePtr(y)[x]; }
    void SetByte(int x, int y, uint8_t value);
    uint16_t GetWord(int x, int y);
    void SetWord(int x, int y, uint16_t value);
    float GetFloat(int x, int y);
    void SetFloat(int x, int y, float value);
    int32_t GetInt32(int x, int y);
    void SetInt32(int x, int y, int32_t value);
    IEBgr GetRGB(int x, int y);
    void SetRGB(int x, int y, IEBgr value);
    void GetRGB48(int x, int y, uint16_t& r, uint16_t& g, uint16_t& b);
    void SetRGB48(int x, int y, uint16_t r, uint16_t g, uint16_t b);
    uint8_t* PixelPtr(int x, int y) { return ScanlinePtr(y) + 3 * x; }
    IEBgr GetPixelRGB(int x, int y);

    // Conversions: the new format's pixels computed from the old ones, row by
    // row. In a wrapped platform bitmap only 1-bit to 24-bit, 24-bit to 1-bit
    // and 24-bit to 8-bit grey convert anything.
    void SetPixelFormat(TIEPixelFormat format);
    // Converts a source of the same size into this container's format.
    void ConvertFrom(TIEBitmap& source);
    void CopyFromTBitmap(TBitmap& bitmap);
    // The view's own bitmap of 1, 8 or 24 bits: 1-bit black and white, 8-bit
    // grey or 24-bit colour; other depths copy nothing.
    void CopyFromDibBitmap(const TBitmap& dib);

    // Selection masks. AlphaFromMask takes the rows of a 1-bit mask as
    // black and white, of an 8-bit mask as grey, with its full flag; no mask
    // fills the image with 255; masks of other depths change nothing.
    // MaskFromAlpha gives black and white or grey as a mask of their depth,
    // with the full flag, and colour as an 8-bit mask of grey / 4.
    void AlphaFromMask(const TIEMask* mask);
    void MaskFromAlpha(TIEMask& mask);

    // The view's drawing (RenderToBitmap) of the source rectangle of this
    // image over the target rectangle of a platform bitmap or a container.
    void RenderToTBitmap(TBitmap& bitmap, int xDst, int yDst, int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc,
                         int dySrc);
    void RenderToTIEBitmap(TIEBitmap& target, int xDst, int yDst, int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc,
                           int dySrc);

    // Geometry and rectangles (clipped to both images).
    int RowAlignment() const { return rowAlignment_; }
    void SetRowAlignment(int bits);
    void SetWidth(int width);
    void SetHeight(int height);
    // Both sides at once, with one copy of the kept top-left content.
    void SetSize(int width, int height);
    // Alignments: 0 left or top, 1 centre, 2 right or bottom.
    void ResizeCanvas(int width, int height, double background, double alphaFill, int horizontal, int vertical);
    void CopyRectTo(TIEBitmap& target, int sx, int sy, int width, int height, int tx, int ty);
    void MoveRect(int left, int top, int right, int bottom, int tx, int ty, bool clear, double clearValue);
    void MergeAlphaRectTo(TIEBitmap& target, int sx, int sy, int width, int height, int tx, int ty);
    void FillRect(int left, int top, int right, int bottom, double value);

    // The container's own raw stream. A load that finds anything but a whole,
    // valid stream returns false and leaves the container as it was.
    void SaveRawToStream(TStream& stream);
    bool LoadRawFromStream(TStream& stream);

    bool IsEmpty();
    bool CheckFullAlpha();
    bool IsAllZero();
    bool IsGrayScale();

private:
    friend void RenderToBitmap(TIEBitmap& source, TIEBitmap& target, TIERect to, TIERect from);
    // The row kept i-th in storage: a memory image of one block keeps its
    // rows bottom-up, the other stores top-down.
    int StoredRow(int i) const { return location_ == ieMemory && memory_ ? height_ - 1 - i : i; }
    bool AllocateImage();
    bool EveryPixelByteIs(uint8_t value);
    bool AllocateMemory(int64_t size);
    bool AllocateSegments();
    bool AllocatePlatformBitmap();
    void SetPlatformFormat(TBitmap& bitmap, TIEPixelFormat format);
    void Recompute();
    void SyncWithVclBitmap();
    void BuildScanlineCache();
    void UpdateVclPalette();
    void ReleaseRows();
    void CopyRowsFrom(TIEBitmap& source);
    // Writes row y of the image from row(y), the smaller of both row lengths.
    template <class Row>
    void WriteRows(Row row, int rowLength);
    bool EnsurePalette();
    void ConvertPlatformBitmap(TIEPixelFormat format);
    void ConvertToMono(TIEBitmap& source, bool platformDither);
    void Quantise(TIEBitmap& source);
    void Resize(int width, int height);
    void ShiftForCanvas(int oldSize, int newSize, int alignment, bool columns, double fill);

    int width_ = 0, height_ = 0, bitsPerPixel_ = 0, channelCount_ = 0, rowLength_ = 0;
    TIEPixelFormat format_ = ienull;
    int rowAlignment_ = 32;
    TIELocation location_ = ieFile;
    TIEDataAccess access_ = iedReadWrite;
    iealloc::Block memory_;
    std::vector<iealloc::Block> segments_;
    int rowsPerSegment_ = 0;
    std::unique_ptr<TIEFileBuffer> fileBuffer_;
    uint8_t* mappedRow_ = nullptr;
    std::vector<uint8_t*> heldRows_;
    std::vector<int> heldRowIndexes_;
    TBitmap* vclBitmap_ = nullptr;
    std::unique_ptr<TBitmap> ownedVclBitmap_;
    bool vclBitmapShared_ = false;
    std::vector<uint8_t*> scanlineCache_;
    std::unique_ptr<std::array<uint8_t, 768>> palette_;
    int paletteCount_ = 0;
    int paletteColors_ = 256;
    std::unique_ptr<TIEBitmap> alpha_;
    bool isAlpha_ = false;
    bool full_ = false;
    uint8_t monoConversion_ = 1;
    double blackValue_ = 0.0, whiteValue_ = 0.0;
    TIEDisplayAdjustments display_;
    int64_t fileStoreThreshold_ = 0;
    bool needsAllocation_ = true;
};

// The view's drawing routine with its fixed defaults: every target pixel of
// the target rectangle (cut to the target image) takes the colour of the
// nearest source pixel of the source rectangle, opaque; pixels whose source
// lies outside the source image stay as they were. Targets of 24-bit colour
// and of colour with a fourth byte (kept) are drawn; others are left alone.
void RenderToBitmap(TIEBitmap& source, TIEBitmap& target, TIERect to, TIERect from);
