/*
 * Translates single pixels between their stored bytes and three working forms: 16-bit colour
 * channels, 16-bit gray with alpha, and floating-point colour. Each form has a getter and a setter
 * that take the layout from the FormatInfo, and the caller must pick the pair that fits the
 * format, since unlisted formats fall into a default layout. Formats with red and blue exchanged
 * are put in order on reading and exchanged again on writing, so callers see the same channel
 * order for both layouts.
 */
#include "formats/imaging/ImagingPixels.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingUtility.h"

#include <cstring>

namespace {
// Copying through memcpy lets pixel be any byte address; a direct cast would demand alignment that
// a pixel pointer need not have.
template <class T>
T Load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
void Store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Reads two bytes for any size other than 1, so it suits only packed pixels of one or two bytes.
uint32_t LoadPacked(const uint8_t* pixel, int32_t bytes) { return bytes == 1 ? pixel[0] : Load<uint16_t>(pixel); }
}  // namespace

uint16_t GrayOf(uint32_t r, uint32_t g, uint32_t b)
{
    const double gray = double(GrayConvR) * r + double(GrayConvG) * g + double(GrayConvB) * b;
    return uint16_t(RoundEven(gray));
}

Color64 ChannelGetColor64(const uint8_t* pixel, const FormatInfo& info)
{
    Color64 c{};
    if (info.UsePixelFormat) {
        const BitFieldLayout& pf = *info.PixelFormat;
        const uint32_t v = LoadPacked(pixel, info.BytesPerPixel);
        auto field = [v](uint32_t mask, uint8_t shift, uint8_t div) {
            // Scales the field to 0 to 255 and places it in the high byte. A field value of 16
            // with divisor 31 gives 16 * 255 / 31 = 131, stored as 33536. A full field reads as
            // 65280, not 65535.
            return uint16_t((((v & mask) >> shift) * 255 / div) << 8);
        };
        c.R = field(pf.RMask, pf.RShift, pf.RRecDiv);
        c.G = field(pf.GMask, pf.GShift, pf.GRecDiv);
        c.B = field(pf.BMask, pf.BShift, pf.BRecDiv);
        c.A = pf.ABitCount > 0 ? field(pf.AMask, pf.AShift, pf.ARecDiv) : 65535;
    } else if (info.BytesPerPixel <= 4) {
        // Multiplying by 257 repeats the byte in both halves, so 255 becomes exactly 65535 and 128
        // becomes 32896.
        c.B = uint16_t(pixel[0] * 257);
        c.G = uint16_t(pixel[1] * 257);
        c.R = uint16_t(pixel[2] * 257);
        // The fourth byte is read only for formats with alpha: a three-byte pixel has none, and
        // other formats count as opaque.
        c.A = info.HasAlphaChannel ? uint16_t(pixel[3] * 257) : 65535;
    } else {
        c.B = Load<uint16_t>(pixel);
        c.G = Load<uint16_t>(pixel + 2);
        c.R = Load<uint16_t>(pixel + 4);
        c.A = info.HasAlphaChannel ? Load<uint16_t>(pixel + 6) : 65535;
    }
    if (info.IsRBSwapped)
        std::swap(c.R, c.B);
    return c;
}

void ChannelSetColor64(uint8_t* pixel, const FormatInfo& info, Color64 c)
{
    // Works on the by-value copy, so the caller's colour keeps its order.
    if (info.IsRBSwapped)
        std::swap(c.R, c.B);
    if (info.UsePixelFormat) {
        const BitFieldLayout& pf = *info.PixelFormat;
        auto pack = [](uint16_t channel, uint8_t bits, uint8_t shift, uint32_t mask) {
            const uint32_t v = channel >> 8;
            // Keeps the top bits of the channel's high byte, the reverse of the scaling on
            // reading: 33536 has the high byte 131, and (131 << 5) >> 8 gives 16 again.
            return (((v << bits) >> 8) << shift) & mask;
        };
        const uint32_t v = pack(c.A, pf.ABitCount, pf.AShift, pf.AMask) | pack(c.R, pf.RBitCount, pf.RShift, pf.RMask)
            | pack(c.G, pf.GBitCount, pf.GShift, pf.GMask) | pack(c.B, pf.BBitCount, pf.BShift, pf.BMask);
        if (info.BytesPerPixel == 1)
            pixel[0] = uint8_t(v);
        else
            Store<uint16_t>(pixel, uint16_t(v));
    } else if (info.BytesPerPixel <= 4) {
        // Undoes the factor of 257: 32896 * 255 / 65535 is 128.
        pixel[0] = uint8_t(MulDivWord(c.B, 255, 65535));
        pixel[1] = uint8_t(MulDivWord(c.G, 255, 65535));
        pixel[2] = uint8_t(MulDivWord(c.R, 255, 65535));
        // Goes by pixel size, not by HasAlphaChannel, so a four-byte format without alpha also
        // gets its last byte written. A colour read from such a format carries 65535, which stores
        // 255.
        if (info.BytesPerPixel == 4)
            pixel[3] = uint8_t(MulDivWord(c.A, 255, 65535));
    } else {
        Store<uint16_t>(pixel, c.B);
        Store<uint16_t>(pixel + 2, c.G);
        Store<uint16_t>(pixel + 4, c.R);
        if (info.BytesPerPixel == 8)
            Store<uint16_t>(pixel + 6, c.A);
    }
}

Gray64 GrayGet(const uint8_t* pixel, const FormatInfo& info)
{
    switch (info.Format) {
    case ifGray8: return {uint16_t(pixel[0] * 257), 65535};
    case ifA8Gray8: return {uint16_t(pixel[0] * 257), uint16_t(pixel[1] * 257)};
    case ifGray16: return {Load<uint16_t>(pixel), 65535};
    case ifA16Gray16: return {Load<uint16_t>(pixel), Load<uint16_t>(pixel + 2)};
    // Only the top 16 bits survive here and in the 64-bit case, and GraySet fills the lower bits
    // with zeros: 0x12345678 comes back as 0x12340000.
    case ifGray32: return {uint16_t(Load<uint32_t>(pixel) >> 16), 65535};
    default: return {uint16_t(Load<uint64_t>(pixel) >> 48), 65535};  // Gray64
    }
}

void GraySet(uint8_t* pixel, const FormatInfo& info, Gray64 g)
{
    switch (info.Format) {
    case ifGray8: pixel[0] = uint8_t(MulDivWord(g.Gray, 255, 65535)); break;
    case ifA8Gray8:
        pixel[0] = uint8_t(MulDivWord(g.Gray, 255, 65535));
        pixel[1] = uint8_t(MulDivWord(g.Alpha, 255, 65535));
        break;
    case ifGray16: Store<uint16_t>(pixel, g.Gray); break;
    case ifA16Gray16:
        Store<uint16_t>(pixel, g.Gray);
        Store<uint16_t>(pixel + 2, g.Alpha);
        break;
    case ifGray32: Store<uint32_t>(pixel, uint32_t(g.Gray) << 16); break;
    default: Store<uint64_t>(pixel, uint64_t(g.Gray) << 48); break;  // Gray64
    }
}

ColorFP FloatGet(const uint8_t* pixel, const FormatInfo& info)
{
    // Alpha starts at 1 so that the one-channel formats, which store none, read as opaque.
    ColorFP c{0, 0, 0, 1.0f};
    switch (info.Format) {
    // The one-channel float formats hold the grey pictures of float TIFF,
    // PFM and PSD files: the value shows in all three channels.
    case ifR32F: c.R = c.G = c.B = Load<float>(pixel); break;
    case ifR16F: c.R = c.G = c.B = HalfToSingle(Load<uint16_t>(pixel)); break;
    case ifA32R32G32B32F:
    // The 16-byte copy relies on ColorFP being four floats in the same order as the stored pixel.
    case ifA32B32G32R32F: std::memcpy(&c, pixel, 16); break;
    default:  // the half-float four-channel formats
        c.B = HalfToSingle(Load<uint16_t>(pixel));
        c.G = HalfToSingle(Load<uint16_t>(pixel + 2));
        c.R = HalfToSingle(Load<uint16_t>(pixel + 4));
        c.A = HalfToSingle(Load<uint16_t>(pixel + 6));
        break;
    }
    if (info.IsRBSwapped)
        std::swap(c.R, c.B);
    return c;
}

void FloatSet(uint8_t* pixel, const FormatInfo& info, const ColorFP& color)
{
    ColorFP c = color;
    // The exchange comes before the switch, so every layout below can write its channels in stored
    // order.
    if (info.IsRBSwapped)
        std::swap(c.R, c.B);
    switch (info.Format) {
    // The one-channel formats keep red alone; green, blue and alpha are dropped.
    case ifR32F: Store<float>(pixel, c.R); break;
    case ifR16F: Store<uint16_t>(pixel, SingleToHalf(c.R)); break;
    case ifA32R32G32B32F:
    case ifA32B32G32R32F: std::memcpy(pixel, &c, 16); break;
    default:
        Store<uint16_t>(pixel, SingleToHalf(c.B));
        Store<uint16_t>(pixel + 2, SingleToHalf(c.G));
        Store<uint16_t>(pixel + 4, SingleToHalf(c.R));
        Store<uint16_t>(pixel + 6, SingleToHalf(c.A));
        break;
    }
}
