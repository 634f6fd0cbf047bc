/*
 * Rebuilds pictures from the frames that ReadChunks gathered. DecodePngFrame or DecodeJngFrame
 * makes the bare pixels, FinishFrameImage adds palette and colour-key transparency, and
 * ComposeAnimation then turns the frame pictures of an animated PNG into whole canvases. The order
 * matters, because each stage builds on the formats, palettes and alpha left by the one before.
 * PNG decoding inflates the data, undoes the row filters, puts interlaced passes in place, widens
 * small pixels and finally sets byte and channel order. A JNG alpha channel can pass through the
 * same PNG path.
 */
#include "formats/imaging/ImagingNGFile.h"

#include "formats/imaging/ImagingCanvases.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingNetworkGraphics.h"
#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "formats/imaging/ImagingUtility.h"
#include "platform/core/Limits.h"
#include "platform/core/Streams.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// bitsPerPixel describes a pixel as the file stores it, format the picture it is decoded into.
// They differ below 8 bits: 4-bit grey becomes one ifGray8 byte per pixel.
struct PngLayout {
    DataFormat format;
    int32_t bitsPerPixel;
};

PngLayout LayoutOf(const TPngHeader& h)
{
    const int32_t d = h.BitDepth;
    const bool subByte = d == 1 || d == 2 || d == 4;
    switch (h.ColorType) {
    case 0:
        if (subByte || d == 8 || d == 16)
            return {d == 16 ? ifGray16 : ifGray8, d};
        break;
    case 2:
        if (d == 8 || d == 16)
            return {d == 16 ? ifR16G16B16 : ifR8G8B8, 3 * d};
        break;
    case 3:
        if (subByte || d == 8)
            return {ifIndex8, d};
        break;
    case 4:
        if (d == 8 || d == 16)
            return {d == 16 ? ifA16Gray16 : ifA8Gray8, 2 * d};
        break;
    case 6:
        if (d == 8 || d == 16)
            return {d == 16 ? ifA16R16G16B16 : ifA8R8G8B8, 4 * d};
        break;
    default: break;
    }
    throw EImagingError(
        QStringLiteral("PNG colour type %1 with bit depth %2 is not supported.").arg(h.ColorType).arg(h.BitDepth));
}

}  // namespace

// Picks whichever of left, above and upper left lies nearest to a + b - c. Ties must go to a, then
// b, then c, because the encoder predicted the same way. With a = 11, b = 8 and c = 10 the
// estimate is 9, b and c are both 1 away, and 8 is returned.
uint8_t PaethPredictor(int32_t a, int32_t b, int32_t c)
{
    const int32_t p = a + b - c;
    const int32_t pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

namespace {

// Undoes one row's filter in place against the prior row; false for an unknown type.
bool Unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, int64_t length, int32_t stride)
{
    // Rows are restored from left to right, so row[i - stride] already holds its final value. What
    // lies left of the first pixel counts as 0, and sums wrap modulo 256 in the cast.
    switch (type) {
    case 0: return true;
    case 1:
        for (int64_t i = stride; i < length; ++i)
            row[i] = uint8_t(row[i] + row[i - stride]);
        return true;
    case 2:
        for (int64_t i = 0; i < length; ++i)
            row[i] = uint8_t(row[i] + prior[i]);
        return true;
    case 3:
        // The average is taken on int values: neighbours 200 and 100 give 150, not the 22 that a
        // byte sum would leave.
        for (int64_t i = 0; i < length; ++i)
            row[i] = uint8_t(row[i] + ((i >= stride ? row[i - stride] : 0) + prior[i]) / 2);
        return true;
    case 4:
        for (int64_t i = 0; i < length; ++i) {
            const int32_t a = i >= stride ? row[i - stride] : 0, c = i >= stride ? prior[i - stride] : 0;
            row[i] = uint8_t(row[i] + PaethPredictor(a, prior[i], c));
        }
        return true;
    default: return false;
    }
}

struct Adam7Pass {
    int32_t row, rowStep, column, columnStep;
};
// First row and column of each Adam7 pass with the steps between them, in stream order.
// InflatedSize and DeinterlaceAdam7 both walk this table, so they agree on where a pass begins.
constexpr Adam7Pass kPasses[7]
    = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4}, {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};

// Counts the positions start, start + step and so on below size. Size 10, start 1 and step 2 give
// 5; size 4 with start 4 gives 0, a pass without pixels.
int64_t PassCount(int64_t size, int32_t start, int32_t step)
{
    return size > start ? (size - start + step - 1) / step : 0;
}

int64_t RowBytes(int64_t width, int32_t bits) { return (width * bits + 7) / 8; }

// The 1 added per row is its filter type byte. A pass without pixels has no rows in the stream, so
// a 1 x 1 interlaced image of 8 bits takes 2 bytes, from the first pass alone.
int64_t InflatedSize(int64_t width, int64_t height, int32_t bits, bool interlaced)
{
    if (!interlaced)
        return height * (RowBytes(width, bits) + 1);
    int64_t total = 0;
    for (const Adam7Pass& p : kPasses) {
        const int64_t w = PassCount(width, p.column, p.columnStep), h = PassCount(height, p.row, p.rowStep);
        if (w > 0 && h > 0)
            total += h * (RowBytes(w, bits) + 1);
    }
    return total;
}

// The value of pixel i of a packed row of sub-byte pixels.
uint8_t PackedValue(const uint8_t* row, int64_t i, int32_t bits)
{
    // The leftmost pixel sits in the highest bits. For 2-bit pixels, i = 1 gives a shift of 4, so
    // byte 0x1B yields 1. bits must divide 8, or a pixel could span two bytes.
    const int64_t bit = i * bits;
    return uint8_t((row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1));
}

// Neighbours in the same byte stay as they are, which matters because different Adam7 passes fill
// parts of one byte.
void SetPackedValue(uint8_t* row, int64_t i, int32_t bits, uint8_t value)
{
    const int64_t bit = i * bits;
    const int shift = int(8 - bits - bit % 8);
    const auto mask = uint8_t(((1 << bits) - 1) << shift);
    row[bit / 8] = uint8_t((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

void DeinterlaceAdam7(const std::vector<uint8_t>& data, uint8_t* packed, int64_t width, int64_t height, int32_t bits,
                      int32_t stride)
{
    const int64_t rowBytes = RowBytes(width, bits);
    int64_t offset = 0;
    for (const Adam7Pass& p : kPasses) {
        const int64_t passWidth = PassCount(width, p.column, p.columnStep);
        if (passWidth == 0)
            continue;
        const int64_t passRow = RowBytes(passWidth, bits);
        // Filters refer to the row above within the same pass, so each pass starts again with a
        // prior row of zeros.
        std::vector<uint8_t> previous(size_t(passRow), 0), current(size_t(passRow), 0);
        for (int64_t y = p.row; y < height; y += p.rowStep) {
            const uint8_t type = data[size_t(offset)];
            std::memcpy(current.data(), data.data() + offset + 1, size_t(passRow));
            offset += passRow + 1;
            Unfilter(type, current.data(), previous.data(), passRow, stride);
            uint8_t* target = packed + y * rowBytes;
            for (int64_t i = 0; i < passWidth; ++i) {
                const int64_t x = p.column + i * p.columnStep;
                if (bits < 8)
                    SetPackedValue(target, x, bits, PackedValue(current.data(), i, bits));
                else
                    std::memcpy(target + x * stride, current.data() + i * stride, size_t(stride));
            }
            std::swap(previous, current);
        }
    }
}

}  // namespace

// Width and height are arguments because an animation frame may be smaller than the size in
// header. image is assigned at the very end and keeps its old content when an error is thrown. An
// indexed result still lacks its palette colours, which FinishFrameImage sets.
void DecodePngFrame(uint32_t width, uint32_t height, const QByteArray& data, const TPngHeader& header,
                    TImageData& image)
{
    const PngLayout layout = LayoutOf(header);
    if (width == 0 || height == 0)
        throw EImagingError(QStringLiteral("A PNG image of %1 x %2 pixels cannot be read.").arg(width).arg(height));
    CheckNGSides(width, height);
    if (header.Compression != 0)
        throw EImagingError(
            QStringLiteral("The PNG image uses the unknown compression method %1.").arg(header.Compression));
    if (header.Interlace > 1)
        throw EImagingError(
            QStringLiteral("The PNG image uses the unknown interlace method %1.").arg(header.Interlace));
    if (data.isEmpty())
        throw EImagingError(QStringLiteral("The PNG image holds no image data."));
    const int32_t bits = layout.bitsPerPixel;
    const bool interlaced = header.Interlace == 1;
    const int64_t inflatedSize = InflatedSize(width, height, bits, interlaced);
    // The header fields alone set the inflated size, so it is weighed against the amount of
    // compressed data before InflateBytes reserves that much memory.
    CheckDataCanFill(QStringLiteral("PNG"), width, height, inflatedSize, data.size(), limits::DeflateExpansion);
    const std::vector<uint8_t> inflated = InflateBytes(data, inflatedSize);
    TImageData result;
    ImageAllocate(int32_t(width), int32_t(height), layout.format, result);
    // Filters work on bytes and look back by one whole pixel, or by one byte when pixels are
    // smaller. 8-bit RGB gives 3, 1-bit grey gives 1.
    const int32_t stride = std::max(1, bits / 8);
    const int64_t rowBytes = RowBytes(width, bits);
    const bool subByte = bits < 8;
    std::vector<uint8_t> packedBuffer;
    uint8_t* packed = result.Bits.get();
    // Whole-byte pixels are unfiltered right inside the result. Smaller ones need a buffer first,
    // since they are still packed several to a byte.
    if (subByte) {
        packedBuffer.assign(size_t(rowBytes * height), 0);
        packed = packedBuffer.data();
    }
    if (interlaced) {
        DeinterlaceAdam7(inflated, packed, width, height, bits, stride);
    } else {
        const std::vector<uint8_t> zero(size_t(rowBytes), 0);
        for (int64_t y = 0; y < int64_t(height); ++y) {
            const uint8_t* source = inflated.data() + y * (rowBytes + 1);
            uint8_t* row = packed + y * rowBytes;
            std::memcpy(row, source + 1, size_t(rowBytes));
            // A row with an unknown filter type turns to zeros instead of failing the image, and
            // the next row is restored against those zeros.
            if (!Unfilter(source[0], row, y > 0 ? row - rowBytes : zero.data(), rowBytes, stride))
                std::memset(row, 0, size_t(rowBytes));
        }
    }
    TImageData& img = result;
    const int64_t pixels = int64_t(width) * height;
    if (subByte) {
        // Stretches grey to the full byte range: 1 x 255, 3 x 85 and 15 x 17 each make 255.
        // Palette indexes keep their value.
        const int32_t scale = header.ColorType == 0 ? (bits == 1 ? 255 : bits == 2 ? 85 : 17) : 1;
        for (int64_t y = 0; y < int64_t(height); ++y)
            for (int64_t x = 0; x < int64_t(width); ++x)
                img.Bits[y * width + x] = uint8_t(PackedValue(packed + y * rowBytes, x, bits) * scale);
    }
    const bool wide = header.BitDepth == 16;
    // PNG stores 16-bit samples high byte first. They must be swapped before the loop below adds
    // sample values.
    if (wide)
        SwapWordBytesArray(reinterpret_cast<uint16_t*>(img.Bits.get()), int32_t(img.Size / 2));
    // The file has red first, the image formats blue first. With filter method 64, red and blue
    // are stored as differences from green, so green is added back and wraps at the sample size:
    // in 8 bits, a stored 100 with green 200 gives 44.
    if (header.ColorType == 2 || header.ColorType == 6) {
        const int32_t channels = header.ColorType == 2 ? 3 : 4;
        for (int64_t i = 0; i < pixels; ++i) {
            if (wide) {
                auto* p = reinterpret_cast<uint16_t*>(img.Bits.get()) + i * channels;
                std::swap(p[0], p[2]);
                if (header.Filter == 64)
                    p[0] = uint16_t(p[0] + p[1]), p[2] = uint16_t(p[2] + p[1]);
            } else {
                uint8_t* p = img.Bits.get() + i * channels;
                std::swap(p[0], p[2]);
                if (header.Filter == 64)
                    p[0] = uint8_t(p[0] + p[1]), p[2] = uint8_t(p[2] + p[1]);
            }
        }
    }
    image = std::move(result);
}

void DecodeJngFrame(const TFrameInfo& frame, TImageData& image)
{
    const TJngHeader& h = frame.JngHeader;
    TImageData color;
    // For 12-bit samples the JPEG data is measured but not decoded; the frame gets a newly
    // allocated picture of its own size.
    if (h.SampleDepth == 12) {
        if (frame.FrameWidth == 0 || frame.FrameHeight == 0)
            throw EImagingError(QStringLiteral("A JNG image of %1 x %2 pixels cannot be read.")
                                    .arg(frame.FrameWidth)
                                    .arg(frame.FrameHeight));
        CheckNGSides(frame.FrameWidth, frame.FrameHeight);
        CheckDataCanFill(QStringLiteral("JNG"), frame.FrameWidth, frame.FrameHeight,
                         int64_t(frame.FrameWidth) * frame.FrameHeight * 3, frame.JpegData.size(),
                         limits::UnboundedExpansion);
        ImageAllocate(int32_t(frame.FrameWidth), int32_t(frame.FrameHeight), ifR8G8B8, color);
    } else {
        TCustomIOJpegFileFormat jpeg;
        TMemoryStream stream(frame.JpegData);
        TDynImageDataArray images;
        if (!jpeg.ReadFromStream(stream, images) || images.empty())
            throw EImagingError(QStringLiteral("The JNG image holds no readable JPEG data."));
        color = images.Take(0);
    }
    const bool withAlpha = h.ColorType == 12 || h.ColorType == 14;
    if (withAlpha && (color.Format == ifGray8 || color.Format == ifR8G8B8)) {
        TImageData alpha;
        if (h.AlphaCompression == 0) {
            TPngHeader alphaHeader;
            alphaHeader.Width = frame.FrameWidth, alphaHeader.Height = frame.FrameHeight;
            alphaHeader.BitDepth = h.AlphaSampleDepth;
            alphaHeader.Filter = h.AlphaFilter;
            alphaHeader.Interlace = h.AlphaInterlace;
            DecodePngFrame(frame.FrameWidth, frame.FrameHeight, frame.ImageData, alphaHeader, alpha);
        } else {
            TCustomIOJpegFileFormat jpeg;
            TMemoryStream stream(frame.JpegAlpha);
            TDynImageDataArray images;
            if (!jpeg.ReadFromStream(stream, images) || images.empty())
                throw EImagingError(QStringLiteral("The JNG alpha channel holds no readable JPEG data."));
            alpha = images.Take(0);
        }
        // The merge loop uses one index for both pictures, so they must have equal sides and alpha
        // must hold one byte per pixel; hence the resize here and the conversion below.
        if ((alpha.Width != color.Width || alpha.Height != color.Height)
            && !ImageResize(alpha, color.Width, color.Height, rfNearest))
            throw EImagingError(QStringLiteral("The JNG alpha channel could not be fitted to the image."));
        const FormatInfo& alphaInfo = *FindFormatInfo(alpha.Format);
        if (alphaInfo.BytesPerPixel > 1 || !alphaInfo.HasGrayChannel)
            ImageConvert(alpha, ifGray8);
        const bool grey = color.Format == ifGray8;
        ImageConvert(color, grey ? ifA8Gray8 : ifA8R8G8B8);
        const int32_t bpp = grey ? 2 : 4;
        const int64_t pixels = int64_t(color.Width) * color.Height;
        // Alpha is the last byte of a pixel: offset 1 in ifA8Gray8, offset 3 in ifA8R8G8B8.
        for (int64_t i = 0; i < pixels; ++i)
            color.Bits[i * bpp + bpp - 1] = alpha.Bits[i];
    }
    image = std::move(color);
}

namespace {

// Up to four big-endian 16-bit values of a tRNS or bKGD chunk (missing ones 0);
// a colour frame's values read blue, green, red.
std::array<uint16_t, 4> KeyValues(const QByteArray& data, bool color, int32_t greyBits)
{
    std::array<uint16_t, 4> v{};
    const QByteArray bytes = data.left(8) + QByteArray(8, '\0');
    for (int i = 0; i < 4; ++i)
        v[size_t(i)] = qFromBigEndian<uint16_t>(bytes.constData() + 2 * i);
    if (color)
        std::swap(v[0], v[2]);
    // DecodePngFrame stretched low-depth grey, so the key needs the same factors to match: a 4-bit
    // key of 3 becomes 51.
    if (greyBits == 1 || greyBits == 2 || greyBits == 4)
        v[0] = uint16_t(v[0] * (greyBits == 1 ? 255 : greyBits == 2 ? 85 : 17));
    return v;
}

// One pixel of the given colour in an A8Gray8, A16Gray16, A8R8G8B8 or A16R16G16B16 image.
std::array<uint8_t, 8> KeyPixel(DataFormat format, const std::array<uint16_t, 4>& v, bool opaque)
{
    // The 8-bit formats take the low byte of each value. The 16-bit formats copy whole words in
    // native order, which fits pixels that DecodePngFrame has already byte-swapped.
    std::array<uint8_t, 8> p{};
    const uint16_t alpha = opaque ? 0xFFFF : 0;
    switch (format) {
    case ifA8Gray8: p = {uint8_t(v[0]), uint8_t(alpha)}; break;
    case ifA8R8G8B8: p = {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(alpha)}; break;
    case ifA16Gray16: {
        const uint16_t w[2] = {v[0], alpha};
        std::memcpy(p.data(), w, 4);
        break;
    }
    default: {
        const uint16_t w[4] = {v[0], v[1], v[2], alpha};
        std::memcpy(p.data(), w, 8);
        break;
    }
    }
    return p;
}

}  // namespace

// Indexed pictures get their colours and alpha through the palette; others can gain an alpha
// channel from the tRNS colour key. It must run before ComposeAnimation, which copies palettes and
// blends by alpha.
void FinishFrameImage(const TFrameInfo& frame, TImageData& image)
{
    const bool color = frame.IsJpegFrame ? (frame.JngHeader.ColorType == 10 || frame.JngHeader.ColorType == 14)
                                         : (frame.PngHeader.ColorType == 2 || frame.PngHeader.ColorType == 6);
    const bool greyPng = !frame.IsJpegFrame && (frame.PngHeader.ColorType == 0 || frame.PngHeader.ColorType == 4);
    const int32_t greyBits = greyPng ? frame.PngHeader.BitDepth : 8;
    const FormatInfo& info = *FindFormatInfo(image.Format);
    if (info.IsIndexed) {
        const int32_t entries = info.PaletteEntries;
        // Opaque white comes first because both chunks may be shorter than the palette. A tRNS of
        // 2 bytes sets the alpha of entries 0 and 1 and leaves the rest opaque.
        for (int32_t i = 0; i < entries; ++i)
            image.Palette[i].Color = 0xFFFFFFFFu;
        const auto* rgb = reinterpret_cast<const uint8_t*>(frame.Palette.constData());
        for (int32_t i = 0; i < std::min<int32_t>(entries, int32_t(frame.Palette.size() / 3)); ++i)
            image.Palette[i].R = rgb[3 * i], image.Palette[i].G = rgb[3 * i + 1], image.Palette[i].B = rgb[3 * i + 2];
        for (int32_t i = 0; i < std::min<int32_t>(entries, int32_t(frame.Transparency.size())); ++i)
            image.Palette[i].A = uint8_t(frame.Transparency.at(i));
        return;
    }
    if (info.HasAlphaChannel || !frame.HasTransparency || frame.Transparency.isEmpty())
        return;
    const std::array<uint16_t, 4> key = KeyValues(frame.Transparency, color, greyBits);
    // Without a background colour the key itself is used, so keyed pixels keep their colour and
    // lose just their alpha.
    const std::array<uint16_t, 4> background
        = frame.HasBackground && !frame.Background.isEmpty() ? KeyValues(frame.Background, color, greyBits) : key;
    DataFormat target;
    switch (image.Format) {
    case ifGray8: target = ifA8Gray8; break;
    case ifGray16: target = ifA16Gray16; break;
    case ifR8G8B8: target = ifA8R8G8B8; break;
    case ifR16G16B16: target = ifA16R16G16B16; break;
    default: return;
    }
    ImageConvert(image, target);
    // The search colour is opaque because the match relies on the conversion above giving pixels
    // full alpha.
    const std::array<uint8_t, 8> oldColor = KeyPixel(target, key, true);
    const std::array<uint8_t, 8> newColor = KeyPixel(target, background, false);
    ImageReplaceColor(image, 0, 0, image.Width, image.Height, oldColor.data(), newColor.data());
}

// Relies on the first control staying unset when image data precedes the first fcTL. Such a
// picture is meant for viewers without animation and is no part of the sequence. A lone frame does
// not count as hidden.
bool HasHiddenDefaultImage(const TNGFileHandler& handler)
{
    return handler.Frames.size() > 1 && handler.Frames[0].FrameControl.Width == 0;
}

namespace {

// Draws a frame over the output with its alpha. An indexed output takes the
// frame's pixels whose palette entry is not fully transparent.
void DrawOver(TImageData& frameImage, TImageData& output, int32_t x, int32_t y)
{
    if (output.Format == ifIndex8) {
        for (int32_t row = 0; row < frameImage.Height && y + row < output.Height; ++row)
            for (int32_t col = 0; col < frameImage.Width && x + col < output.Width; ++col) {
                // Indexes are copied as they are, which is right only while output carries the
                // palette of this frame; ComposeAnimation copies it before drawing.
                const uint8_t index = frameImage.Bits[int64_t(row) * frameImage.Width + col];
                if (frameImage.Palette[index].A != 0)
                    output.Bits[int64_t(y + row) * output.Width + x + col] = index;
            }
        return;
    }
    const std::unique_ptr<TImagingCanvas> source = FindBestCanvasForImage(frameImage).Create(&frameImage);
    const std::unique_ptr<TImagingCanvas> dest = FindBestCanvasForImage(output).Create(&output);
    source->DrawAlpha(Bounds(0, 0, frameImage.Width, frameImage.Height), *dest, x, y);
}

// Composing is skipped when the frame count matches, each frame has the canvas size, and its
// dispose and blend pair is 0/0, 1/0 or 1/1. One frame outside these terms sends the whole
// animation through composing.
bool CompositionNeeded(const TNGFileHandler& handler, const TDynImageDataArray& images)
{
    const TPngHeader& header = handler.Frames[0].PngHeader;
    if (HasHiddenDefaultImage(handler) || images.size() != handler.AnimationControl.NumFrames)
        return true;
    for (const TFrameInfo& f : handler.Frames) {
        if (f.FrameWidth != header.Width || f.FrameHeight != header.Height)
            return true;
        const uint8_t d = f.FrameControl.DisposeOp, b = f.FrameControl.BlendOp;
        if (!((d == 0 && b == 0) || (d == 1 && b == 0) || (d == 1 && b == 1)))
            return true;
    }
    return false;
}

}  // namespace

// images must match handler.Frames by index; if the counts differ, nothing is done. A hidden
// default image is left out of the result, so images can end up one shorter than Frames and the
// indexes then no longer agree.
void ComposeAnimation(const TNGFileHandler& handler, TDynImageDataArray& images)
{
    if (images.empty() || handler.Frames.size() != images.size() || !CompositionNeeded(handler, images))
        return;
    const size_t first = HasHiddenDefaultImage(handler) ? 1 : 0;
    const TPngHeader& header = handler.Frames[0].PngHeader;
    auto width = int32_t(std::min<uint32_t>(header.Width, INT32_MAX));
    auto height = int32_t(std::min<uint32_t>(header.Height, INT32_MAX));
    int64_t framePixels = 0;
    if (int64_t(width) * height > limits::UnfilledScreenPixels) {
        // A huge canvas keeps only the part its frames cover.
        int64_t coveredWidth = 0, coveredHeight = 0;
        // A frame of width 50 at offset 100 needs 150 columns. The largest such sum caps the
        // canvas, which can shrink here but not grow.
        for (size_t i = first; i < images.size(); ++i) {
            const TFrameControl& control = handler.Frames[i].FrameControl;
            coveredWidth = std::max(coveredWidth, int64_t(control.XOffset) + images[i].Width);
            coveredHeight = std::max(coveredHeight, int64_t(control.YOffset) + images[i].Height);
        }
        width = int32_t(std::min<int64_t>(width, coveredWidth));
        height = int32_t(std::min<int64_t>(height, coveredHeight));
    }
    for (size_t i = first; i < images.size(); ++i)
        framePixels += int64_t(images[i].Width) * images[i].Height;
    if (!limits::FramesCanFillScreen(int64_t(width) * height, framePixels))
        throw EImagingError(
            QStringLiteral("The animated PNG's frames hold %1 pixels, too few for a canvas of %2 x %3 pixels.")
                .arg(framePixels)
                .arg(width)
                .arg(height));
    // Every composed frame is a whole picture: together they stay within the pixel cap.
    if (int64_t(images.size() - first) * width * height > limits::MaxPixelCount)
        throw EImagingError(QStringLiteral("The %1 composed frames of %2 x %3 pixels hold more than %4 pixels.")
                                .arg(images.size() - first)
                                .arg(width)
                                .arg(height)
                                .arg(limits::MaxPixelCount));
    TDynImageDataArray outputs;
    TImageData saved;
    // Holds the canvas that dispose 2 goes back to. Until a frame stores one it is this new
    // canvas, which is what undoing the first frame gives.
    ImageAllocate(width, height, images[0].Format, saved);
    for (size_t i = first; i < images.size(); ++i) {
        const TFrameControl& control = handler.Frames[i].FrameControl;
        TImageData& output = outputs.emplace_back();
        ImageAllocate(width, height, images[i].Format, output);
        if (output.Format == ifIndex8)
            std::memcpy(output.Palette.get(), images[i].Palette.get(), 256 * sizeof(Color32));
        if (i > first) {
            const TFrameControl& previous = handler.Frames[i - 1].FrameControl;
            const TImageData& previousOutput = outputs[outputs.size() - 2];
            // Disposal is carried out late: how the previous frame leaves the canvas is settled
            // while the next one is built, so the last frame's DisposeOp does not change the
            // result.
            switch (previous.DisposeOp) {
            case 0: ImageCopyRect(previousOutput, 0, 0, width, height, output, 0, 0); break;
            case 1: {
                ImageCopyRect(previousOutput, 0, 0, width, height, output, 0, 0);
                const uint8_t clear[16] = {};
                // Offsets and sizes are unsigned and are capped at the canvas before the cast, or
                // values above INT32_MAX would turn negative. Clearing writes zero bytes:
                // transparent black with an alpha channel, index 0 in an indexed picture.
                ImageFillRect(output, int32_t(std::min<uint32_t>(previous.XOffset, uint32_t(width))),
                              int32_t(std::min<uint32_t>(previous.YOffset, uint32_t(height))),
                              int32_t(std::min<uint32_t>(previous.Width, uint32_t(width))),
                              int32_t(std::min<uint32_t>(previous.Height, uint32_t(height))), clear);
                break;
            }
            // Dispose 2 frames in a row share one saved canvas. If A is kept and B and C are
            // undone, saved holds A when B starts, C begins from A again, and so does the frame
            // after it.
            case 2: ImageCopyRect(saved, 0, 0, width, height, output, 0, 0); break;
            default: break;
            }
            // A frame disposed to the previous state gives back the
            // picture as it found it: after the preceding frame's own
            // disposal, so a hole that frame left stays a hole.
            if (control.DisposeOp == 2 && previous.DisposeOp != 2)
                ImageCopyRect(output, 0, 0, width, height, saved, 0, 0);
        }
        const auto x = int32_t(std::min<uint32_t>(control.XOffset, uint32_t(width)));
        const auto y = int32_t(std::min<uint32_t>(control.YOffset, uint32_t(height)));
        TImageData& frameImage = images[i];
        // Blend 0 overwrites the area including its alpha, blend 1 draws over it. Outside the
        // frame the canvas keeps what disposal left.
        if (control.BlendOp == 0)
            ImageCopyRect(frameImage, 0, 0, frameImage.Width, frameImage.Height, output, x, y);
        else if (control.BlendOp == 1)
            DrawOver(frameImage, output, x, y);
    }
    images = std::move(outputs);
}
