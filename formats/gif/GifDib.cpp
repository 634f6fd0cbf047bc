/*
 * Builds an 8- or 24-bit DIB in memory and hands it to a bitmap, or converts a bitmap in place for
 * reading its rows. A writer allocates nothing until RowAddress is first called; the caller fills
 * rows through the returned pointers, and Store joins header and pixels and loads them. An empty
 * pixel block is the mark for "not allocated", which RowAddress and Store both test.
 */
#include "formats/gif/GifDib.h"

#include "platform/core/ByteWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

std::vector<TRGBQuad> PaletteQuads(const HPALETTE& palette)
{
    std::vector<TRGBQuad> quads(256, TRGBQuad{0, 0, 0, 0});
    // Stops at 256, so a longer palette cannot write past the table.
    for (int i = 0; i < std::min(PaletteEntryCount(palette), 256); ++i) {
        const TPaletteEntry& entry = (*palette)[static_cast<size_t>(i)];
        quads[static_cast<size_t>(i)] = {entry.peBlue, entry.peGreen, entry.peRed, 0};
    }
    return quads;
}

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat pixelFormat) : TDIB(bitmap, pixelFormat)
{
    bitmap.SetPixelFormat(pixelFormat);
}

TDIBWriter::TDIBWriter(TBitmap& bitmap, TPixelFormat pixelFormat, int width, int height, HPALETTE palette)
    : TDIB(bitmap, pixelFormat), DibWidth(width), DibHeight(height), PaletteHandle(std::move(palette))
{
    if (pixelFormat != pf8bit && pixelFormat != pf24bit)
        RaiseGifError(GifText::UnsupportedPixelFormat);
    if (width == 0 || height == 0)
        RaiseGifError(GifText::InvalidDimensions);
}

// Rows are padded to 32 bits: 5 pixels take 8 bytes at 8 bits and 16 at 24 bits.
int TDIBWriter::RowBytes() const { return AlignedRowBytes(DibWidth, PixelKind == pf8bit ? 8 : 24, 32); }

void TDIBWriter::Allocate()
{
    infoBlock_.clear();
    pixelBlock_.clear();
    try {
        const bool paletted = PixelKind == pf8bit;
        // A 40-byte header, followed for 8-bit pictures by 256 colours of 4 bytes, 1064 bytes in
        // all.
        infoBlock_ = QByteArray(paletted ? 40 + 256 * 4 : 40, '\0');
        auto* info = reinterpret_cast<uchar*>(infoBlock_.data());
        PutLE32(info, 40);
        PutLE32(info + 4, uint32_t(DibWidth));
        PutLE32(info + 8, uint32_t(DibHeight));
        PutLE16(info + 12, 1);
        PutLE16(info + 14, paletted ? 8 : 24);
        if (paletted) {
            PutLE32(info + 32, 256);
            PutLE32(info + 36, uint32_t(std::min(PaletteEntryCount(PaletteHandle), 256)));
            const std::vector<TRGBQuad> quads = PaletteQuads(PaletteHandle);
            std::memcpy(info + 40, quads.data(), 256 * 4);
        }
        CheckPixelCount(std::abs(static_cast<long long>(DibWidth)), std::abs(static_cast<long long>(DibHeight)));
        try {
            pixelBlock_.assign(static_cast<size_t>(RowBytes()) * static_cast<size_t>(std::abs(DibHeight)), 0);
        } catch (const std::bad_alloc&) {
            throw EOutOfResources(QString::fromLatin1(GifText::DibMemory));
        }
    } catch (...) {
        // Clearing both blocks keeps a half-built DIB from passing as allocated; a later
        // RowAddress tries again.
        infoBlock_.clear();
        pixelBlock_.clear();
        throw;
    }
}

uint8_t* TDIBWriter::RowAddress(int row)
{
    if (pixelBlock_.empty())
        Allocate();
    if (pixelBlock_.empty())
        RaiseGifError(GifText::NoDIB);
    if (row < 0 || row >= std::abs(DibHeight))
        throw EInvalidGraphicOperation(QString::fromLatin1(GifText::ScanLineRange));
    // A positive height stores the bottom row first: with height 10, row 0 is stored row 9. With
    // -10 it is stored row 0.
    const int stored = DibHeight > 0 ? DibHeight - row - 1 : row;
    return pixelBlock_.data() + static_cast<size_t>(stored) * static_cast<size_t>(RowBytes());
}

void TDIBWriter::Store()
{
    if (pixelBlock_.empty())
        return;
    QByteArray dib = infoBlock_;
    dib.append(reinterpret_cast<const char*>(pixelBlock_.data()), static_cast<qsizetype>(pixelBlock_.size()));
    // The pixels are already copied into dib, so their memory is freed before loading. Row
    // pointers given out earlier are invalid from here on.
    pixelBlock_.clear();
    pixelBlock_.shrink_to_fit();
    infoBlock_.clear();
    Picture.LoadFromDIB(dib);
}
