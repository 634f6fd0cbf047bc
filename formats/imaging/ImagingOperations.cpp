/*
 * Whole-image and rectangle edits share one course here: an invalid image returns false, the
 * rectangle is clipped, and the pixel work runs as a lambda inside WithOrdinaryFormat, which gives
 * block-compressed images a temporary A8R8G8B8 form. Where two images take part, the destination
 * sets the format and InFormat brings the source to it. Resizing goes through stretching, which
 * falls back to a plain copy when the clipped sizes match and otherwise picks nearest or filtered
 * sampling. An Exception raised on the way is caught and raised again with a description of the
 * images involved.
 */
#include "formats/imaging/ImagingOperations.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingPixels.h"
#include "formats/imaging/ImagingResample.h"
#include "formats/imaging/ImagingUtility.h"

#include <cstring>
#include <vector>

namespace {
// Runs op on the image in A8R8G8B8 when it is block-compressed, converting back afterwards.
template <class Op>
bool WithOrdinaryFormat(TImageData& image, Op op)
{
    // The format has to be noted before the conversion, because ImageConvert changes image.Format
    // and the way back needs the old value.
    const DataFormat original = image.Format;
    const FormatInfo* info = FindFormatInfo(original);
    if (!info->IsSpecial)
        return op(image);
    // From here op sees four-byte pixels in plain rows. An operation must therefore take its pixel
    // size from the record it is handed, not from a format looked up before the call.
    ImageConvert(image, ifA8R8G8B8);
    const bool result = op(image);
    ImageConvert(image, original);
    return result;
}

// The source itself when it has the format, else a copy of it converted into
// the given record.
const TImageData& InFormat(const TImageData& source, DataFormat format, TImageData& converted)
{
    // The returned reference points either at the source or at the caller's converted record, so
    // that record must live as long as the result is used. The source is const, which is why the
    // conversion works on a clone.
    if (source.Format == format)
        return source;
    ImageClone(source, converted);
    ImageConvert(converted, format);
    return converted;
}
}  // namespace

// Exchanges row y with row Height - 1 - y through a buffer of one row. With a height of 5, rows 0
// and 4 and then 1 and 3 change places, and row 2 stays where it is.
bool ImageFlipVertical(TImageData& image)
{
    if (!ImageIsValid(image))
        return false;
    try {
        return WithOrdinaryFormat(image, [](TImageData& img) {
            // The row length comes from the total size, so no pixel format has to be looked up: a
            // 10 by 4 image in R8G8B8 has 120 bytes, or 30 a row. This holds only while rows are
            // stored one after another at equal length, which block-compressed data is not.
            const size_t rowBytes = size_t(img.Size / img.Height);
            std::vector<uint8_t> row(rowBytes);
            for (int32_t y = 0; y < img.Height / 2; ++y) {
                uint8_t* top = img.Bits.get() + rowBytes * size_t(y);
                uint8_t* bottom = img.Bits.get() + rowBytes * size_t(img.Height - 1 - y);
                std::memcpy(row.data(), top, rowBytes);
                std::memcpy(top, bottom, rowBytes);
                std::memcpy(bottom, row.data(), rowBytes);
            }
            return true;
        });
    } catch (const Exception&) {
        // RaiseImagingError must not return: no return statement follows it, here or in the other
        // handlers of this kind.
        RaiseImagingError(QStringLiteral("Error while flipping image. %1").arg(ImageDescribe(image)));
    }
}

// Picks one of five ways to exchange two channels, from the cheapest to the most general. Plain
// byte formats swap bytes in place, indexed images change only their palette, and the rest unpack
// each pixel, swap and pack it again.
bool ImageSwapChannels(TImageData& image, int32_t channelA, int32_t channelB)
{
    if (!ImageIsValid(image))
        return false;
    try {
        ImagingCheck(channelA >= 0 && channelA <= 3 && channelB >= 0 && channelB <= 3, "channel numbers");
        // The range check runs first, so equal but invalid numbers raise an error, while equal
        // valid numbers return false and leave the image as it was.
        if (channelA == channelB)
            return false;
        const FormatInfo& info = *FindFormatInfo(image.Format);
        // Indexed formats pass because the exchange happens in their palette. Gray formats with
        // alpha pass for any two different numbers, since their branch below exchanges gray with
        // alpha whichever numbers were given.
        ImagingCheck(info.IsIndexed || (channelA < info.ChannelCount && channelB < info.ChannelCount)
                         || (info.HasGrayChannel && info.HasAlphaChannel),
                     "channels present in the format");
        return WithOrdinaryFormat(image, [&](TImageData& img) {
            const FormatInfo& fi = *FindFormatInfo(img.Format);
            const int64_t count = int64_t(img.Width) * img.Height;
            const int32_t bpp = fi.BytesPerPixel;
            uint8_t* p = img.Bits.get();
            // In these two formats the channel number is also the byte offset within the pixel:
            // blue 0, green 1, red 2. An exchange with alpha in A8R8G8B8 takes the general branch
            // at the end.
            if (img.Format == ifR8G8B8 || (img.Format == ifA8R8G8B8 && channelA != 3 && channelB != 3)) {
                for (int64_t i = 0; i < count; ++i, p += bpp)
                    std::swap(p[channelA], p[channelB]);
            } else if (fi.IsIndexed) {
                PaletteSwapChannels(img.Palette.get(), fi.PaletteEntries, channelA, channelB);
            } else if (fi.HasGrayChannel) {
                // Only gray and alpha can be exchanged.
                for (int64_t i = 0; i < count; ++i, p += bpp) {
                    const Gray64 g = GrayGet(p, fi);
                    // The fields are given in the opposite order, alpha first, and that is the
                    // whole exchange.
                    GraySet(p, fi, Gray64{g.Alpha, g.Gray});
                }
            } else if (fi.IsFloatingPoint) {
                for (int64_t i = 0; i < count; ++i, p += bpp) {
                    ColorFP c = FloatGet(p, fi);
                    // The pointers stand in the order of the channel numbers, 0 blue to 3 alpha.
                    // FloatGet and FloatSet undo and redo the red and blue order of swapped
                    // formats, so a number means the same colour in either layout.
                    float* ch[4] = {&c.B, &c.G, &c.R, &c.A};
                    std::swap(*ch[channelA], *ch[channelB]);
                    FloatSet(p, fi, c);
                }
            } else {
                for (int64_t i = 0; i < count; ++i, p += bpp) {
                    Color64 c = ChannelGetColor64(p, fi);
                    uint16_t* ch[4] = {&c.B, &c.G, &c.R, &c.A};
                    std::swap(*ch[channelA], *ch[channelB]);
                    ChannelSetColor64(p, fi, c);
                }
            }
            return true;
        });
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while swapping channels of image. %1").arg(ImageDescribe(image)));
    }
}

// Copies pixel bytes row by row after bringing the source to the destination's format. The
// destination's palette is not touched, so between two images of the same indexed format the bare
// indices are copied.
bool ImageCopyRect(const TImageData& source, int32_t x, int32_t y, int32_t width, int32_t height, TImageData& dest,
                   int32_t destX, int32_t destY)
{
    if (!ImageIsValid(source) || !ImageIsValid(dest))
        return false;
    try {
        ClipCopyRect(x, y, width, height, destX, destY, source.Width, source.Height,
                     Rect(0, 0, dest.Width, dest.Height));
        // Clipping has rewritten the rectangle in place. Nothing left to copy counts as false
        // here, whereas ImageFillRect and ImageReplaceColor return true for an empty rectangle.
        if (width <= 0 || height <= 0)
            return false;
        return WithOrdinaryFormat(dest, [&](TImageData& dst) {
            TImageData converted;
            // The conversion sits inside the lambda because dst.Format may differ from the format
            // dest had outside: for a block-compressed destination the source is brought to
            // A8R8G8B8.
            const TImageData* src = &InFormat(source, dst.Format, converted);
            const int32_t bpp = FindFormatInfo(dst.Format)->BytesPerPixel;
            // Offsets are counted in pixels, widened to 64 bits and then scaled to bytes. In a
            // destination 100 pixels wide with four-byte pixels, destX 10 and destY 2 put the
            // first row at (2 * 100 + 10) * 4 = 840.
            for (int32_t row = 0; row < height; ++row)
                std::memcpy(dst.Bits.get() + (int64_t(destY + row) * dst.Width + destX) * bpp,
                            src->Bits.get() + (int64_t(y + row) * src->Width + x) * bpp, size_t(width) * size_t(bpp));
            return true;
        });
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while copying rect from image %1 to image %2.")
                              .arg(ImageDescribe(source), ImageDescribe(dest)));
    }
}

bool ImageFillRect(TImageData& image, int32_t x, int32_t y, int32_t width, int32_t height, const void* fillColor)
{
    if (!ImageIsValid(image))
        return false;
    // Clipping overwrites the parameters, so the values asked for are kept for the error message.
    const int32_t askedX = x, askedY = y, askedWidth = width, askedHeight = height;
    try {
        ImagingCheck(fillColor != nullptr, "fill colour must not be null");
        ClipFillRect(x, y, width, height, Rect(0, 0, image.Width, image.Height));
        if (width <= 0 || height <= 0)
            return true;
        return WithOrdinaryFormat(image, [&](TImageData& img) {
            // The pixel size is that of the converted image, so for a block-compressed image
            // fillColor is read as one A8R8G8B8 pixel of four bytes.
            const int32_t bpp = FindFormatInfo(img.Format)->BytesPerPixel;
            for (int32_t row = 0; row < height; ++row) {
                uint8_t* p = img.Bits.get() + (int64_t(y + row) * img.Width + x) * bpp;
                const size_t bytes = size_t(width) * size_t(bpp);
                // Pixels of 1, 2 and 4 bytes have fill routines that take the row's length in
                // bytes, not in pixels. Other sizes, such as the 3 bytes of R8G8B8, copy the
                // colour pixel by pixel.
                switch (bpp) {
                case 1: FillBytes(p, bytes, *static_cast<const uint8_t*>(fillColor)); break;
                case 2: FillWords(p, bytes, *static_cast<const uint16_t*>(fillColor)); break;
                case 4: FillDwords(p, bytes, *static_cast<const uint32_t*>(fillColor)); break;
                default:
                    for (int32_t i = 0; i < width; ++i)
                        std::memcpy(p + size_t(i) * bpp, fillColor, size_t(bpp));
                }
            }
            return true;
        });
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while filling rectangle X:%1 Y:%2 W:%3 H:%4 in image %5")
                              .arg(askedX)
                              .arg(askedY)
                              .arg(askedWidth)
                              .arg(askedHeight)
                              .arg(ImageDescribe(image)));
    }
}

bool ImageReplaceColor(TImageData& image, int32_t x, int32_t y, int32_t width, int32_t height, const void* oldColor,
                       const void* newColor)
{
    if (!ImageIsValid(image))
        return false;
    const int32_t askedX = x, askedY = y, askedWidth = width, askedHeight = height;
    try {
        ImagingCheck(oldColor != nullptr && newColor != nullptr, "colours must not be null");
        ClipFillRect(x, y, width, height, Rect(0, 0, image.Width, image.Height));
        if (width <= 0 || height <= 0)
            return true;
        return WithOrdinaryFormat(image, [&](TImageData& img) {
            // As in ImageFillRect, the size is taken after any conversion, so both colours are
            // four-byte A8R8G8B8 pixels when the image is block-compressed.
            const int32_t bpp = FindFormatInfo(img.Format)->BytesPerPixel;
            for (int32_t row = 0; row < height; ++row) {
                uint8_t* p = img.Bits.get() + (int64_t(y + row) * img.Width + x) * bpp;
                for (int32_t i = 0; i < width; ++i, p += bpp)
                    if (PixelEquals(p, oldColor, bpp))
                        PixelCopy(newColor, p, bpp);
            }
            return true;
        });
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while replacing colors in rectangle X:%1 Y:%2 W:%3 H:%4 of image %5")
                              .arg(askedX)
                              .arg(askedY)
                              .arg(askedWidth)
                              .arg(askedHeight)
                              .arg(ImageDescribe(image)));
    }
}

bool ImageStretchRect(const TImageData& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                      TImageData& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      TResizeFilter filter)
{
    if (!ImageIsValid(source) || !ImageIsValid(dest))
        return false;
    try {
        // Empty or reversed rectangles have no scale: refused before any division.
        if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
            return false;
        ClipStretchRect(srcX, srcY, srcWidth, srcHeight, dstX, dstY, dstWidth, dstHeight, source.Width, source.Height,
                        Rect(0, 0, dest.Width, dest.Height));
        // Tested again because clipping can shrink either rectangle to nothing, and the sampling
        // routines divide by the destination size.
        if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
            return false;
        // Equal sizes need no scaling, so the filter is ignored and the pixels are copied
        // unchanged.
        if (srcWidth == dstWidth && srcHeight == dstHeight)
            return ImageCopyRect(source, srcX, srcY, srcWidth, srcHeight, dest, dstX, dstY);
        return WithOrdinaryFormat(dest, [&](TImageData& dst) {
            TImageData converted;
            const TImageData* src = &InFormat(source, dst.Format, converted);
            // Indexed images use nearest sampling whatever filter was asked for: a blend of two
            // indices would point at an unrelated palette entry. Of the other filters, bilinear
            // uses the triangle and the rest Catmull-Rom.
            if (filter == rfNearest || FindFormatInfo(dst.Format)->IsIndexed)
                StretchByNearest(*src, srcX, srcY, srcWidth, srcHeight, dst, dstX, dstY, dstWidth, dstHeight);
            else
                StretchFiltered(*src, srcX, srcY, srcWidth, srcHeight, dst, dstX, dstY, dstWidth, dstHeight,
                                filter == rfBilinear ? sfTriangle : sfCatmullRom);
            return true;
        });
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while stretching rect from image %1 to image %2.")
                              .arg(ImageDescribe(source), ImageDescribe(dest)));
    }
}

// Builds the result in a separate record and replaces the image only at the end, so an error
// during allocation or stretching leaves the old pixels and palette in place.
bool ImageResize(TImageData& image, int32_t newWidth, int32_t newHeight, TResizeFilter filter)
{
    if (!ImageIsValid(image))
        return false;
    try {
        ImagingCheck(newWidth > 0 && newHeight > 0, "new width and height must be positive");
        if (newWidth == image.Width && newHeight == image.Height)
            return true;
        TImageData resized;
        ImageAllocate(newWidth, newHeight, image.Format, resized);
        ImageStretchRect(image, 0, 0, image.Width, image.Height, resized, 0, 0, resized.Width, resized.Height, filter);
        // The resized image keeps the old palette.
        if (image.Palette)
            resized.Palette = std::move(image.Palette);
        // This must come after the palette was moved out, because the assignment replaces
        // everything the old record held.
        image = std::move(resized);
        return true;
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while resizing image.  %1").arg(ImageDescribe(image)));
    }
}

void StretchByNearest(const TImageData& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                      TImageData& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight)
{
    const int32_t bpp = FindFormatInfo(source.Format)->BytesPerPixel;
    // Steps are source pixels per destination pixel in 16.16 fixed point, so the destination sizes
    // must not be zero. Stretching 2 columns to 4 gives a step of 32768, and the accumulator 0,
    // 32768, 65536, 98304 picks columns 0, 0, 1, 1. The division rounds down, so the last sample
    // stays inside the source rectangle.
    const int64_t xStep = int64_t(srcWidth) * 65536 / dstWidth;
    const int64_t yStep = int64_t(srcHeight) * 65536 / dstHeight;
    int64_t yAcc = 0;
    for (int32_t i = 0; i < dstHeight; ++i, yAcc += yStep) {
        const uint8_t* srcRow = source.Bits.get() + (int64_t(srcY + (yAcc >> 16)) * source.Width + srcX) * bpp;
        uint8_t* dstRow = dest.Bits.get() + (int64_t(dstY + i) * dest.Width + dstX) * bpp;
        int64_t xAcc = 0;
        for (int32_t j = 0; j < dstWidth; ++j, xAcc += xStep)
            std::memcpy(dstRow + int64_t(j) * bpp, srcRow + (xAcc >> 16) * bpp, size_t(bpp));
    }
}
