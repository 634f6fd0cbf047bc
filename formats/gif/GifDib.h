#pragma once
// Row access to bitmaps in a chosen pixel format, and an 8- or 24-bit
// device-independent bitmap built in memory row by row and then loaded into a
// bitmap.

#include "formats/gif/GifCommon.h"
#include "platform/graphics/Bitmap.h"

#include <QByteArray>
#include <vector>

// The palette as the 256 entries of an 8-bit colour table (blue, green, red, 0),
// zero beyond the palette's own entries.
std::vector<TRGBQuad> PaletteQuads(const HPALETTE& palette);

class TDIB {
public:
    explicit TDIB(TBitmap& picture, TPixelFormat pixelKind) : Picture(picture), PixelKind(pixelKind) {}
    virtual ~TDIB() = default;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    TBitmap& Picture;
    TPixelFormat PixelKind;

    // The first byte of a row, row 0 being the top row.
    virtual uint8_t* RowAddress(int row) = 0;
};

// Converts the bitmap to the pixel format in place and gives its rows.
class TDIBReader : public TDIB {
public:
    TDIBReader(TBitmap& bitmap, TPixelFormat pixelFormat);
    uint8_t* RowAddress(int row) override { return Picture.ScanLine(row); }
};

class TDIBWriter : public TDIB {
public:
    // pixelFormat must be pf8bit or pf24bit ("Unsupported PixelFormat"), width
    // and height non-zero ("Invalid image dimensions"); a negative height stores
    // the rows top-down. Nothing is allocated yet.
    TDIBWriter(TBitmap& bitmap, TPixelFormat pixelFormat, int width, int height, HPALETTE palette);

    int DibWidth;
    int DibHeight;
    HPALETTE PaletteHandle;

    // Allocates the blocks on first use; a row outside the picture raises
    // EInvalidGraphicOperation "Scan line index out of range".
    uint8_t* RowAddress(int row) override;
    int RowBytes() const;
    // Loads the finished DIB into the bitmap; nothing when no row was asked for.
    void Store();

private:
    void Allocate();

    QByteArray infoBlock_;
    std::vector<uint8_t> pixelBlock_;
};
