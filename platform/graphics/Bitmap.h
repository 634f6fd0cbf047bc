#pragma once
// TBitmap: the platform bitmap. It keeps its own width and height (either may
// be 0), pixel format and palette. Rows are reached top-down: ScanLine(0) is the
// top row. Row layouts: 1/4/8 bits palette indices (high bits first), 15 bits
// 5-5-5 and 16 bits 5-6-5 little-endian words, 24 bits blue-green-red, 32 bits
// blue-green-red-alpha. Each row is padded to a multiple of 4 bytes.
// A new bitmap, and new area after a resize, is white.

#include "platform/graphics/Graphic.h"
#include "platform/graphics/PixelMemory.h"

#include <QByteArray>
#include <QImage>
#include <memory>
#include <vector>

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// Bits per pixel of a format (pfDevice counts as 24, pfCustom as 0).
int BitsPerPixel(TPixelFormat format);

class TBitmap : public TGraphic {
public:
    // Marks the constructor of a bitmap whose every pixel the caller writes
    // next through ScanLine: its pixels are not painted white and hold
    // whatever the memory held (the bytes that pad each row are 0), so a
    // large one costs no pass over its memory before the caller's own.
    struct RowsToFollow {};

    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = pf24bit);
    TBitmap(int width, int height, TPixelFormat format, RowsToFollow);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    // Takes the pixels without copying them; other is left an empty bitmap
    // of its format. Event handlers stay with their bitmap, as on a copy.
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap&& other) noexcept;
    ~TBitmap() override;

    QString ClassName() const override { return QStringLiteral("TBitmap"); }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    // Keeps the pixels that stay inside; new area is white. Raises
    // EOutOfResources past the pixel cap.
    void SetSize(int width, int height);
    bool Empty() const override { return width_ == 0 || height_ == 0; }

    TPixelFormat PixelFormat() const { return format_; }
    // The dots per inch the picture was made at (a scan's), 0 when unknown;
    // the files written from the bitmap carry them.
    int DpiX() const { return dpiX_; }
    int DpiY() const { return dpiY_; }
    void SetDpi(int x, int y)
    {
        dpiX_ = x;
        dpiY_ = y;
    }
    // Converts the pixels in place. To a paletted format the bitmap keeps its
    // palette when it has one of that size, otherwise it takes the platform's
    // default palette for that depth; pixels map to the nearest entry.
    void SetPixelFormat(TPixelFormat format);

    uint8_t* ScanLine(int row);
    const uint8_t* ScanLine(int row) const;
    int BytesPerRow() const { return stride_; }

    // Palette of a 1, 4 or 8-bit bitmap (2, 16 or 256 entries); empty otherwise.
    const std::vector<TRGBQuad>& Palette() const { return palette_; }
    void SetPalette(const std::vector<TRGBQuad>& palette);

    // The colour of a pixel as a TColor, whatever the format (palette resolved);
    // an out-of-range index or point gives clBlack.
    TColor PixelColor(int x, int y) const;
    void SetPixelColor(int x, int y, TColor color);

    TCanvas& Canvas();

    // A copy as a 32-bit QImage (alpha kept for 32-bit bitmaps, opaque otherwise),
    // and a bitmap made from one (32-bit when the image has alpha, else 24-bit).
    // A 32-bit bitmap whose alpha bytes are all 0 (as BMP files leave them)
    // counts as opaque.
    QImage ToQImage() const;
    // The pixels of area (clipped to the bitmap) as ToQImage() gives them,
    // converting only that part.
    QImage ToQImage(const QRect& area) const;
    // The rows themselves as an image Qt paints from without a copy: a 24-bit
    // bitmap as Format_BGR888, a 32-bit one as Format_RGB32 (alpha ignored);
    // null for the other formats and for an empty bitmap. It reads the
    // bitmap's storage, so it is valid only while the bitmap keeps its size and
    // format, and writing to it detaches a copy.
    QImage RowImage() const;
    // Changes whenever the pixels, size, format or palette may have changed
    // (a writable scan line, canvas drawing, a resize): a painter that keeps a
    // scaled copy compares it to know the copy still holds. Unique across
    // bitmaps.
    uint64_t ContentVersion() const
    {
        observed_ = true;
        return version_;
    }
    void FromQImage(const QImage& image);
    // True for a 32-bit bitmap with at least one non-zero alpha byte.
    bool HasAlpha() const;

    // The Windows DIB byte block: BITMAPINFOHEADER, palette, bottom-up rows
    // padded to 4 bytes. This is the only way to read the bitmap as a DIB.
    QByteArray ToDIB() const;
    // Loads from a DIB block (header, palette, bits); raises EInvalidGraphic when damaged.
    void LoadFromDIB(const QByteArray& dib);
    // CF_BITMAP and CF_DIB: a DIB block; the palette is the bitmap's.
    void LoadFromClipboardFormat(unsigned format, const QByteArray& data,
                                 const std::vector<TRGBQuad>& palette) override;
    void SaveToClipboardFormat(unsigned& format, QByteArray& data, std::vector<TRGBQuad>& palette) override;

    // Windows BMP files, keeping the file's format and palette (1, 4, 8 bits with
    // and without RLE, 16 with masks, 24, 32; top-down with a negative height).
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    void Assign(const TGraphic& source) override;
    void Draw(TCanvas& canvas, const TRect& rect) override;

    // Drawing of the bitmap by others: TransparentColor is the colour treated as
    // clear when Transparent() is set (default: the bottom-left pixel's colour).
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color) { transparentColor_ = color; }

private:
    friend class TCanvas;
    // What new storage holds: white pixels, zero bytes, or pixels that the
    // caller writes every one of next (row padding 0).
    enum class Start { White, Zero, RowsToFollow };
    void Allocate(int width, int height, TPixelFormat format, Start start = Start::White);
    // Reads a DIB block (header, masks, palette, pixels); bitsOffset is where the
    // pixels start (from the header), -1 when they follow the palette. With
    // pixelStream, data ends where the pixels start and they are read from the
    // stream. Returns the bytes used, counted from the header.
    int64_t DecodeDib(const uint8_t* data, int64_t size, int64_t bitsOffset, TStream* pixelStream);
    // Takes size, format, palette and pixels of other, then reports the change.
    void TakePixels(TBitmap& other);
    // Gives the bitmap a new ContentVersion once the current one has been read.
    void Touch()
    {
        if (observed_) {
            observed_ = false;
            version_ = NewVersion();
        }
    }
    static uint64_t NewVersion();

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pf24bit;
    int stride_ = 0;
    PixelMemory pixels_;
    std::vector<TRGBQuad> palette_;
    TColor transparentColor_ = clDefault;
    int dpiX_ = 0, dpiY_ = 0;
    uint64_t version_ = NewVersion();
    mutable bool observed_ = false;
    std::unique_ptr<TCanvas> canvas_;
};
