// Conversion of images between data formats.

#include "formats/imaging/ImagingBlocks.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingOptions.h"
#include "formats/imaging/ImagingPixels.h"
#include "formats/imaging/ImagingUtility.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Decides which intermediate a pixel passes through in ConvertOne: Color64, Gray64, ColorFP or a
// palette entry.
enum FormatClass { fcChannel, fcGray, fcFloat, fcIndexed };

// The tests run in order, so a format flagged both gray and floating point counts as gray, and
// whatever carries none of the flags is plain channels.
FormatClass ClassOf(const FormatInfo& info)
{
    if (info.IsIndexed)
        return fcIndexed;
    if (info.HasGrayChannel)
        return fcGray;
    if (info.IsFloatingPoint)
        return fcFloat;
    return fcChannel;
}

// R8G8B8, A8R8G8B8 and X8R8G8B8: the formats with one plain byte per channel.
bool IsByteRGB(const FormatInfo& info)
{
    return !info.UsePixelFormat && (info.BytesPerPixel == 3 || info.BytesPerPixel == 4) && ClassOf(info) == fcChannel;
}

// Maps 0..1 to 0..65535. A NaN fails v >= 0 and becomes 0, and values above 1 are capped before
// the cast; 0.5 gives 32767.5, rounded to 32768.
uint16_t Unit16(float v) { return uint16_t(v >= 0 ? (v > 1 ? 65535 : RoundEven(double(v) * 65535)) : 0); }

Color64 FloatToColor64(const ColorFP& c)
{
    const ColorFP k = ColorFPClamp(c);
    return {Unit16(k.B), Unit16(k.G), Unit16(k.R), Unit16(k.A)};
}

// Converts a single pixel by source class, then target class. Shortcuts for byte formats come
// first; the rest go through a 16-bit or float intermediate. ConvertFast must agree with the
// results here, so a rule changed in one place has to change in the other.
void ConvertOne(const uint8_t* s, uint8_t* d, const FormatInfo& si, const FormatInfo& di, const Color32* sp)
{
    switch (ClassOf(si)) {
    case fcChannel:
        switch (ClassOf(di)) {
        case fcChannel:
            if (si.Format == ifR8G8B8 && IsByteRGB(di) && di.BytesPerPixel == 4) {
                // Channel order is the same on both sides, so bytes copy straight; the fourth is
                // opaque alpha, or 0 where it is unused.
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = di.HasAlphaChannel ? 255 : 0;
            } else if (IsByteRGB(si) && si.BytesPerPixel == 4 && di.Format == ifR8G8B8) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
            } else {
                ChannelSetColor64(d, di, ChannelGetColor64(s, si));
            }
            return;
        case fcGray:
            if (IsByteRGB(si) && di.Format == ifGray8) {
                d[0] = uint8_t(GrayOf(s[2], s[1], s[0]));
            } else {
                const Color64 c = ChannelGetColor64(s, si);
                GraySet(d, di, Gray64{uint16_t(std::min<uint32_t>(GrayOf(c.R, c.G, c.B), 65535)), c.A});
            }
            return;
        case fcFloat: {
            const Color64 c = ChannelGetColor64(s, si);
            FloatSet(d, di, ColorFP{c.B / 65535.0f, c.G / 65535.0f, c.R / 65535.0f, c.A / 65535.0f});
            return;
        }
        case fcIndexed: break;  // colour reduction, elsewhere
        }
        break;
    case fcGray: {
        if (si.Format == ifGray8 && IsByteRGB(di)) {
            d[0] = d[1] = d[2] = s[0];
            if (di.BytesPerPixel == 4)
                d[3] = di.HasAlphaChannel ? 255 : 0;
            return;
        }
        const Gray64 g = GrayGet(s, si);
        switch (ClassOf(di)) {
        case fcChannel: ChannelSetColor64(d, di, Color64{g.Gray, g.Gray, g.Gray, g.Alpha}); return;
        case fcGray:
            if (si.Format == ifGray8 && di.Format == ifGray16) {
                // Widening is a shift, not a scale: 200 becomes 51200 and 255 becomes 65280. The
                // reverse case takes the high byte, so a round trip gives back the original.
                const uint16_t v = uint16_t(s[0] << 8);
                std::memcpy(d, &v, 2);
            } else if (si.Format == ifGray16 && di.Format == ifGray8) {
                uint16_t v;
                std::memcpy(&v, s, 2);
                d[0] = uint8_t(v >> 8);
            } else {
                GraySet(d, di, g);
            }
            return;
        case fcFloat: {
            const float v = g.Gray / 65535.0f;
            FloatSet(d, di, ColorFP{v, v, v, g.Alpha / 65535.0f});
            return;
        }
        case fcIndexed:
            // The index is the top bits of the gray, matching the ramp from PreparePalette. With
            // 256 entries 51200 >> 8 is 200; with 16 entries 51200 >> 12 is 12.
            d[0] = si.Format == ifGray8 ? s[0] : uint8_t(g.Gray >> (16 - Log2Exact(di.PaletteEntries)));
            return;
        }
        break;
    }
    case fcFloat: {
        const ColorFP c = FloatGet(s, si);
        switch (ClassOf(di)) {
        case fcChannel: ChannelSetColor64(d, di, FloatToColor64(c)); return;
        case fcGray: {
            const ColorFP k = ColorFPClamp(c);
            // Weighted in floating point and rounded once, instead of going through 16-bit
            // channels first.
            const double gray = double(GrayConvR) * k.R + double(GrayConvG) * k.G + double(GrayConvB) * k.B;
            GraySet(d, di, Gray64{uint16_t(std::min<int64_t>(RoundEven(gray * 65535), 65535)), Unit16(k.A)});
            return;
        }
        case fcFloat: FloatSet(d, di, c); return;
        case fcIndexed: break;  // colour reduction, elsewhere
        }
        break;
    }
    case fcIndexed: {
        // A missing palette is tolerated: every index then reads as a zero entry.
        const Color32 e = sp ? sp[s[0]] : Color32{0};
        switch (ClassOf(di)) {
        case fcChannel:
            if (di.Format == ifR8G8B8 || di.Format == ifA8R8G8B8) {
                d[0] = e.B, d[1] = e.G, d[2] = e.R;
                if (di.Format == ifA8R8G8B8)
                    d[3] = e.A;
            } else {
                // Bytes are shifted into the high half, so 255 turns into 65280 rather than 65535.
                ChannelSetColor64(
                    d, di, Color64{uint16_t(e.B << 8), uint16_t(e.G << 8), uint16_t(e.R << 8), uint16_t(e.A << 8)});
            }
            return;
        case fcGray: {
            // For wider targets gray is multiplied by 257 (255 to 65535) while alpha is shifted
            // (255 to 65280).
            const uint16_t gray = GrayOf(e.R, e.G, e.B);
            if (di.Format == ifGray8)
                d[0] = uint8_t(gray);
            else
                GraySet(d, di, Gray64{uint16_t(gray * 257), uint16_t(e.A << 8)});
            return;
        }
        case fcFloat: FloatSet(d, di, ColorFP{e.B / 255.0f, e.G / 255.0f, e.R / 255.0f, e.A / 255.0f}); return;
        case fcIndexed: d[0] = s[0]; return;
        }
        break;
    }
    }
    // Reached when a channel or float source meets an indexed target. ImageConvert sends those
    // pairs to MedianCutReduce, so other callers must not pass them.
    ImagingCheck(false, "conversion to an indexed format needs colour reduction");
}

// Fills the target palette where the pixels' indexes depend on it: a gray ramp for gray sources, a
// copy for indexed ones, cut to the smaller entry count. Other pairs leave it alone, and a null
// target is allowed, as ConvertImageToBitmap passes one.
void PreparePalette(const FormatInfo& si, const FormatInfo& di, const Color32* sourcePalette, Color32* destPalette)
{
    if (!destPalette)
        return;
    if (ClassOf(si) == fcGray && ClassOf(di) == fcIndexed)
        PaletteFillGray(destPalette, di.PaletteEntries);
    else if (ClassOf(si) == fcIndexed && ClassOf(di) == fcIndexed && sourcePalette)
        std::memcpy(destPalette, sourcePalette, size_t(std::min(si.PaletteEntries, di.PaletteEntries)) * 4);
}

// Tight loops for the common pairs; each gives exactly what the per-pixel rules give.
bool ConvertFast(const uint8_t* s, uint8_t* d, int64_t n, const FormatInfo& si, const FormatInfo& di, const Color32* sp)
{
    const DataFormat from = si.Format, to = di.Format;
    if (from == ifR8G8B8 && (to == ifA8R8G8B8 || to == ifX8R8G8B8)) {
        const uint8_t fourth = to == ifA8R8G8B8 ? 255 : 0;
        for (int64_t i = 0; i < n; ++i, s += 3, d += 4)
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = fourth;
    } else if ((from == ifA8R8G8B8 || from == ifX8R8G8B8) && to == ifR8G8B8) {
        for (int64_t i = 0; i < n; ++i, s += 4, d += 3)
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
    } else if (from == ifA8R8G8B8 && to == ifX8R8G8B8) {
        // The alpha byte travels along into the unused fourth byte instead of being cleared.
        std::memcpy(d, s, size_t(n) * 4);
    } else if (from == ifX8R8G8B8 && to == ifA8R8G8B8) {
        for (int64_t i = 0; i < n; ++i, s += 4, d += 4)
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    } else if (from == ifGray8 && to == ifR8G8B8) {
        for (int64_t i = 0; i < n; ++i, d += 3)
            d[0] = d[1] = d[2] = s[i];
    } else if (from == ifGray8 && (to == ifA8R8G8B8 || to == ifX8R8G8B8)) {
        const uint8_t fourth = to == ifA8R8G8B8 ? 255 : 0;
        for (int64_t i = 0; i < n; ++i, d += 4)
            d[0] = d[1] = d[2] = s[i], d[3] = fourth;
    } else if (from == ifIndex8 && to == ifR8G8B8 && sp) {
        for (int64_t i = 0; i < n; ++i, d += 3) {
            const Color32 e = sp[s[i]];
            d[0] = e.B, d[1] = e.G, d[2] = e.R;
        }
    } else if (from == ifIndex8 && to == ifA8R8G8B8 && sp) {
        for (int64_t i = 0; i < n; ++i, d += 4)
            std::memcpy(d, &sp[s[i]], 4);
    } else if (from == ifGray8 && to == ifGray16) {
        // Low byte zero, high byte the gray: the little-endian form of the shift by 8 in
        // ConvertOne.
        for (int64_t i = 0; i < n; ++i, d += 2)
            d[0] = 0, d[1] = s[i];
    } else if (from == ifGray16 && to == ifGray8) {
        for (int64_t i = 0; i < n; ++i)
            d[i] = s[i * 2 + 1];
    } else if ((from == ifR16G16B16 && to == ifR8G8B8) || (from == ifA16R16G16B16 && to == ifA8R8G8B8)) {
        // Word by word: each 16-bit channel scaled to its byte.
        for (int64_t i = 0, words = n * si.ChannelCount; i < words; ++i) {
            uint16_t w;
            // Copied with memcpy because the row may not start on a two-byte boundary. The scale
            // below amounts to a division by 257, so 51400 gives 200.
            std::memcpy(&w, s + i * 2, 2);
            d[i] = uint8_t(MulDivWord(w, 255, 65535));
        }
    } else if ((from == ifGray8 && to == ifIndex8) || (from == ifIndex8 && to == ifIndex8)) {
        // A gray value serves as its own index, which holds because PreparePalette makes a gray
        // ramp.
        std::memcpy(d, s, size_t(n));
    } else if (IsByteRGB(si) && to == ifGray8) {
        const int32_t step = si.BytesPerPixel;
        for (int64_t i = 0; i < n; ++i, s += step)
            d[i] = uint8_t(GrayOf(s[2], s[1], s[0]));
    } else {
        // Nothing has been written at this point, so the caller can run the generic path from the
        // start.
        return false;
    }
    return true;
}

}  // namespace

// Source and target must be separate buffers, since wider target pixels would overwrite source
// pixels not yet read.
void ConvertPixelsGeneric(const uint8_t* source, uint8_t* dest, int64_t count, const FormatInfo& sourceInfo,
                          const FormatInfo& destInfo, const Color32* sourcePalette, Color32* destPalette)
{
    PreparePalette(sourceInfo, destInfo, sourcePalette, destPalette);
    const int32_t sb = sourceInfo.BytesPerPixel, db = destInfo.BytesPerPixel;
    for (int64_t i = 0; i < count; ++i)
        ConvertOne(source + i * sb, dest + i * db, sourceInfo, destInfo, sourcePalette);
}

void ConvertPixels(const uint8_t* source, uint8_t* dest, int64_t count, const FormatInfo& sourceInfo,
                   const FormatInfo& destInfo, const Color32* sourcePalette, Color32* destPalette)
{
    if (ConvertFast(source, dest, count, sourceInfo, destInfo, sourcePalette)) {
        PreparePalette(sourceInfo, destInfo, sourcePalette, destPalette);
        return;
    }
    ConvertPixelsGeneric(source, dest, count, sourceInfo, destInfo, sourcePalette, destPalette);
}

// Replaces the image's contents with the converted ones. An unusable image gives false, while
// exceptions are raised again as an Imaging error that names the target format.
bool ImageConvert(TImageData& image, DataFormat format)
{
    try {
        ImagingCheck(DataFormatIsValid(format), "unknown data format");
        if (!ImageIsValid(image))
            return false;
        if (format == ifDefault)
            format = DefaultDataFormat;
        const FormatInfo& si = *FindFormatInfo(image.Format);
        const FormatInfo& di = *FindFormatInfo(format);
        if (&si == &di)
            return true;
        // Formats that name each other as their red-blue swap differ in channel order alone, so
        // swapping channels 2 and 0 in place avoids a second buffer.
        if (di.Format == si.RBSwapFormat && si.Format == di.RBSwapFormat) {
            ImageSwapChannels(image, 2, 0);
            image.Format = format;
            return true;
        }
        if (si.IsSpecial || di.IsSpecial) {
            BlockConvert(image, si, di);
            return true;
        }
        const int64_t count = int64_t(image.Width) * image.Height;
        // Counted in 64 bits because Size is an int32_t: 30000 x 20000 pixels of 4 bytes come to
        // 2400000000, above the limit of 2147483647.
        const int64_t size = count * di.BytesPerPixel;
        if (size > std::numeric_limits<int32_t>::max())
            throw EOutOfResources(QStringLiteral("The image needs more than 2 GiB."));
        ImageBlock<uint8_t> bits = ZeroBlock<uint8_t>(size);
        ImageBlock<Color32> palette;
        if (di.PaletteEntries > 0)
            palette = ZeroBlock<Color32>(int64_t(di.PaletteEntries) * 4);
        // Colour and float sources need a palette chosen from their pixels. Gray and indexed ones
        // already have a direct index rule in ConvertOne.
        if (di.IsIndexed && !si.IsIndexed && !si.HasGrayChannel)
            MedianCutReduce(count, image.Bits.get(), bits.get(), si, di, di.PaletteEntries, uint8_t(ColorReductionMask),
                            palette.get());
        else
            ConvertPixels(image.Bits.get(), bits.get(), count, si, di, image.Palette.get(), palette.get());
        // On this path the image changes from here on, after the conversion has succeeded, so an
        // error in it leaves the old pixels, palette and format in place. For a target without a
        // palette, the empty block also drops the old one.
        image.Bits = std::move(bits);
        image.Palette = std::move(palette);
        image.Format = format;
        image.Size = int32_t(size);
        return true;
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while converting image to format \"%1\". %2")
                              .arg(DataFormatName(format), ImageDescribe(image)));
    }
}
