// The table of the 33 data formats and their per-pixel access functions.

#include "formats/imaging/ImagingBlocks.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingPixels.h"
#include "formats/imaging/ImagingUtility.h"

#include <array>
#include <cstring>

namespace {

// Rounds and clamps a float channel; NaN and anything not >= low give low.
int32_t ClampRound(double value, int32_t low, int32_t high)
{
    // The test is negated because comparisons with NaN are false: value < low would let NaN
    // through to the integer cast, which is undefined for it.
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return int32_t(RoundEven(value));
}

// Out-of-range input saturates instead of wrapping: 1.5 gives 382.5 and is stored as 255, and
// -0.25 gives 0.
uint8_t ByteOf(float x) { return uint8_t(ClampRound(double(x) * 255, 0, 255)); }
uint16_t WordOf(float x) { return uint16_t(ClampRound(double(x) * 65535, 0, 65535)); }

// --- get-32 ---
Color32 GetA8R8G8B8_32(const uint8_t* p, const FormatInfo*, const Color32*)
{
    Color32 c;
    // Relies on Color32 having the same four-byte layout as the pixel. The copy also works where p
    // is not aligned for a 32-bit access.
    std::memcpy(&c, p, 4);
    return c;
}
Color32 GetRGB8_32(const uint8_t* p, const FormatInfo*, const Color32*)
{
    // Serves both ifR8G8B8 and ifX8R8G8B8. The fourth byte of the latter is never read, and alpha
    // is reported as opaque.
    Color32 c;
    c.B = p[0], c.G = p[1], c.R = p[2], c.A = 255;
    return c;
}
Color32 GetGray8_32(const uint8_t* p, const FormatInfo* info, const Color32*)
{
    Color32 c;
    c.B = c.G = c.R = p[0];
    // The pixel size tells the two formats apart: two bytes mean ifA8Gray8 with alpha in the
    // second, one byte means ifGray8, which is opaque.
    c.A = info->BytesPerPixel == 2 ? p[1] : 255;
    return c;
}
Color32 GetFloat_32(const uint8_t* p, const FormatInfo* info, const Color32*)
{
    const ColorFP f = FloatGet(p, *info);
    Color32 c;
    c.B = ByteOf(f.B), c.G = ByteOf(f.G), c.R = ByteOf(f.R), c.A = ByteOf(f.A);
    return c;
}
Color32 GetGray_32(const uint8_t* p, const FormatInfo* info, const Color32*)
{
    const Gray64 g = GrayGet(p, *info);
    Color32 c;
    // Scaling by 255/65535 is a division by 257 and undoes the multiplication in SetGray_32: 128
    // is stored as 32896 and comes back as 128.
    c.B = c.G = c.R = uint8_t(MulDivWord(g.Gray, 255, 65535));
    c.A = uint8_t(MulDivWord(g.Alpha, 255, 65535));
    return c;
}
Color32 GetIndex_32(const uint8_t* p, const FormatInfo*, const Color32* palette)
{
    // Without a palette the result is zero, alpha included. With one, the index byte can reach
    // 255, so the palette must hold 256 entries.
    Color32 c{0};
    if (palette)
        c = palette[p[0]];
    return c;
}
Color32 GetChannel_32(const uint8_t* p, const FormatInfo* info, const Color32*)
{
    const Color64 w = ChannelGetColor64(p, *info);
    Color32 c;
    c.B = uint8_t(MulDivWord(w.B, 255, 65535));
    c.G = uint8_t(MulDivWord(w.G, 255, 65535));
    c.R = uint8_t(MulDivWord(w.R, 255, 65535));
    c.A = uint8_t(MulDivWord(w.A, 255, 65535));
    return c;
}

// --- set-32 ---
void SetA8R8G8B8_32(uint8_t* p, const FormatInfo*, const Color32*, Color32 c) { std::memcpy(p, &c, 4); }
// The fourth byte of an ifX8R8G8B8 pixel keeps its old value. It cannot be written here, because
// in ifR8G8B8 it already belongs to the next pixel.
void SetRGB8_32(uint8_t* p, const FormatInfo*, const Color32*, Color32 c) { p[0] = c.B, p[1] = c.G, p[2] = c.R; }
void SetFloat_32(uint8_t* p, const FormatInfo* info, const Color32*, Color32 c)
{
    FloatSet(p, *info, ColorFP{c.B / 255.0f, c.G / 255.0f, c.R / 255.0f, c.A / 255.0f});
}
void SetGray_32(uint8_t* p, const FormatInfo* info, const Color32*, Color32 c)
{
    // Multiplying by 257 repeats the byte in both halves of the word, so 0x80 becomes 0x8080 and
    // 255 reaches exactly 65535.
    GraySet(p, *info, Gray64{uint16_t(GrayOf(c.R, c.G, c.B) * 257), uint16_t(c.A * 257)});
}
void SetIndex_32(uint8_t* p, const FormatInfo* info, const Color32* palette, Color32 c)
{
    // With no palette there is nothing to match against, and the pixel stays as it was.
    if (palette)
        p[0] = uint8_t(PaletteFindColor(palette, info->PaletteEntries, c));
}
void SetChannel_32(uint8_t* p, const FormatInfo* info, const Color32*, Color32 c)
{
    ChannelSetColor64(p, *info,
                      Color64{uint16_t(c.B * 257), uint16_t(c.G * 257), uint16_t(c.R * 257), uint16_t(c.A * 257)});
}

// --- get-float ---
ColorFP GetFloat_FP(const uint8_t* p, const FormatInfo* info, const Color32*) { return FloatGet(p, *info); }
ColorFP GetGray_FP(const uint8_t* p, const FormatInfo* info, const Color32*)
{
    const Gray64 g = GrayGet(p, *info);
    const float v = g.Gray / 65535.0f;
    return {v, v, v, g.Alpha / 65535.0f};
}
ColorFP GetIndex_FP(const uint8_t* p, const FormatInfo*, const Color32* palette)
{
    // Same answer to a missing palette as GetIndex_32, so both ways of reading agree.
    if (!palette)
        return {0, 0, 0, 0};
    const Color32 c = palette[p[0]];
    return {c.B / 255.0f, c.G / 255.0f, c.R / 255.0f, c.A / 255.0f};
}
ColorFP GetChannel_FP(const uint8_t* p, const FormatInfo* info, const Color32*)
{
    const Color64 w = ChannelGetColor64(p, *info);
    return {w.B / 65535.0f, w.G / 65535.0f, w.R / 65535.0f, w.A / 65535.0f};
}

// --- set-float ---
void SetFloat_FP(uint8_t* p, const FormatInfo* info, const Color32*, const ColorFP& c) { FloatSet(p, *info, c); }
// Returns the sum unclamped, since float channels may lie outside 0 to 1; the two callers clamp
// after scaling to their own range.
double GrayWeighted(const ColorFP& c)
{
    return double(GrayConvR) * c.R + double(GrayConvG) * c.G + double(GrayConvB) * c.B;
}
void SetGray_FP(uint8_t* p, const FormatInfo* info, const Color32*, const ColorFP& c)
{
    GraySet(p, *info, Gray64{uint16_t(ClampRound(GrayWeighted(c) * 65535, 0, 65535)), WordOf(c.A)});
}
void SetGray8_FP(uint8_t* p, const FormatInfo* info, const Color32*, const ColorFP& c)
{
    // Rounds straight to eight bits instead of passing through the 16-bit value of GraySet, so the
    // result is rounded once.
    p[0] = uint8_t(ClampRound(GrayWeighted(c) * 255, 0, 255));
    if (info->BytesPerPixel == 2)
        p[1] = ByteOf(c.A);
}
void SetIndex_FP(uint8_t* p, const FormatInfo* info, const Color32* palette, const ColorFP& c)
{
    // Palette entries hold bytes, so the colour is brought to eight bits before the search;
    // SetIndex_32 also deals with a missing palette.
    Color32 v;
    v.B = ByteOf(c.B), v.G = ByteOf(c.G), v.R = ByteOf(c.R), v.A = ByteOf(c.A);
    SetIndex_32(p, info, palette, v);
}
void SetChannel_FP(uint8_t* p, const FormatInfo* info, const Color32*, const ColorFP& c)
{
    ChannelSetColor64(p, *info, Color64{WordOf(c.B), WordOf(c.G), WordOf(c.R), WordOf(c.A)});
}
void SetRGB8_FP(uint8_t* p, const FormatInfo* info, const Color32*, const ColorFP& c)
{
    p[0] = ByteOf(c.B), p[1] = ByteOf(c.G), p[2] = ByteOf(c.R);
    // Shared by the 3-byte and 4-byte formats. For ifR8G8B8 the flag is false, which keeps the
    // write from running into the next pixel.
    if (info->HasAlphaChannel)
        p[3] = ByteOf(c.A);
}

// --- sizes ---
int64_t OrdinarySize(DataFormat format, int32_t width, int32_t height)
{
    const FormatInfo* info = FindFormatInfo(format);
    // The cast widens the product before it can overflow: 50000 x 50000 pixels are 2.5 billion,
    // beyond int32_t. An unknown format has size 0.
    return info ? int64_t(width) * height * info->BytesPerPixel : 0;
}
// Leaves both sizes unchanged, so callers can call CheckDimensions for any table entry without
// asking whether it is a block format.
void OrdinaryDimensions(DataFormat, int32_t&, int32_t&) {}

// --- bit-field layouts ---
constexpr BitFieldLayout Layout(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    // For the red of R5G6B5, 5 bits shifted by 11 give 31 << 11 = 0xF800. Zero bits give an empty
    // mask.
    auto mask = [](uint8_t bits, uint8_t shift) { return ((1u << bits) - 1) << shift; };
    // The largest value the channel can hold, 31 for 5 bits. An absent channel gets 1 instead of
    // 0, so dividing by it stays defined.
    auto div = [](uint8_t bits) { return uint8_t(bits == 0 ? 1 : (1u << bits) - 1); };
    // Channels are packed with blue lowest, then green, red and alpha, so each shift is the sum of
    // the widths below it. R5G6B5 gets 11 for red, 5 for green and 0 for blue.
    return BitFieldLayout{a,
                          r,
                          g,
                          b,
                          mask(a, uint8_t(r + g + b)),
                          mask(r, uint8_t(g + b)),
                          mask(g, b),
                          mask(b, 0),
                          uint8_t(r + g + b),
                          uint8_t(g + b),
                          b,
                          0,
                          div(a),
                          div(r),
                          div(g),
                          div(b)};
}
constexpr BitFieldLayout kX5R1G1B1 = Layout(0, 1, 1, 1);
constexpr BitFieldLayout kR3G3B2 = Layout(0, 3, 3, 2);
constexpr BitFieldLayout kR5G6B5 = Layout(0, 5, 6, 5);
// Alpha takes the top bit, 0x8000. The red, green and blue masks equal those of kX1R5G5B5, so
// telling the two apart takes the alpha mask or a flag.
constexpr BitFieldLayout kA1R5G5B5 = Layout(1, 5, 5, 5);
constexpr BitFieldLayout kA4R4G4B4 = Layout(4, 4, 4, 4);
constexpr BitFieldLayout kX1R5G5B5 = Layout(0, 5, 5, 5);
constexpr BitFieldLayout kX4R4G4B4 = Layout(0, 4, 4, 4);

// Single bits, so that a table row can combine them with |.
enum Flags : unsigned { kGray = 1, kAlpha = 2, kFloat = 4, kBits = 8, kSwapped = 16, kIndexed = 32, kBlock = 64 };
enum Access { aChannel, aRGB8, aA8R8G8B8, aGray, aGray8, aFloat, aIndex, aNone };

// Builds one table row. The flags describe the format and choose the size functions, while access
// chooses the four pixel functions; the two must fit together, as nothing here compares them.
FormatInfo Entry(DataFormat id, const char* name, int32_t bpp, int32_t channels, int32_t palette, unsigned flags,
                 Access access, DataFormat partner = ifUnknown, const BitFieldLayout* layout = nullptr,
                 DataFormat decompressed = ifUnknown)
{
    // Starts from zero, so whatever the switch below does not set stays null.
    FormatInfo info{};
    info.Format = id;
    std::strncpy(info.Name, name, sizeof info.Name);
    info.BytesPerPixel = bpp;
    info.ChannelCount = channels;
    info.PaletteEntries = palette;
    info.HasGrayChannel = flags & kGray;
    info.HasAlphaChannel = flags & kAlpha;
    info.IsFloatingPoint = flags & kFloat;
    info.UsePixelFormat = flags & kBits;
    info.IsRBSwapped = flags & kSwapped;
    info.RBSwapFormat = partner;
    info.IsIndexed = flags & kIndexed;
    info.IsSpecial = flags & kBlock;
    info.PixelFormat = layout;
    // Block rows have 0 bytes per pixel, so OrdinarySize would report 0 for them; their size has
    // to come from whole blocks.
    info.GetPixelsSize = (flags & kBlock) ? BlockPixelsSize : OrdinarySize;
    info.CheckDimensions = (flags & kBlock) ? BlockCheckDimensions : OrdinaryDimensions;
    info.SpecialNearestFormat = decompressed;
    switch (access) {
    case aChannel:
        info.GetPixel32 = GetChannel_32, info.SetPixel32 = SetChannel_32;
        info.GetPixelFP = GetChannel_FP, info.SetPixelFP = SetChannel_FP;
        break;
    case aRGB8:
        info.GetPixel32 = GetRGB8_32, info.SetPixel32 = SetRGB8_32;
        info.GetPixelFP = GetChannel_FP, info.SetPixelFP = SetRGB8_FP;
        break;
    // Differs from aRGB8 in the 32-bit pair, which carries alpha. The float setter can be shared
    // because it looks at HasAlphaChannel itself.
    case aA8R8G8B8:
        info.GetPixel32 = GetA8R8G8B8_32, info.SetPixel32 = SetA8R8G8B8_32;
        info.GetPixelFP = GetChannel_FP, info.SetPixelFP = SetRGB8_FP;
        break;
    case aGray:
        info.GetPixel32 = GetGray_32, info.SetPixel32 = SetGray_32;
        info.GetPixelFP = GetGray_FP, info.SetPixelFP = SetGray_FP;
        break;
    case aGray8:
        info.GetPixel32 = GetGray8_32, info.SetPixel32 = SetGray_32;
        info.GetPixelFP = GetGray_FP, info.SetPixelFP = SetGray8_FP;
        break;
    case aFloat:
        info.GetPixel32 = GetFloat_32, info.SetPixel32 = SetFloat_32;
        info.GetPixelFP = GetFloat_FP, info.SetPixelFP = SetFloat_FP;
        break;
    case aIndex:
        info.GetPixel32 = GetIndex_32, info.SetPixel32 = SetIndex_32;
        info.GetPixelFP = GetIndex_FP, info.SetPixelFP = SetIndex_FP;
        break;
    // Block formats have no addressable single pixel and their four accessors stay null. Such an
    // image has to be converted, for example to its SpecialNearestFormat, before pixels are
    // touched.
    case aNone: break;
    }
    return info;
}

// The order of rows is free, since lookup goes through kById. The array size must match the number
// of rows: too many fail to compile, but too few silently leave zeroed entries. Formats with
// exchanged red and blue name each other as partners, so a change to one row of a pair needs the
// same in the other.
const std::array<FormatInfo, 33> kFormats = {
    Entry(ifIndex8, "Index8", 1, 1, 256, kIndexed | kAlpha, aIndex),
    Entry(ifGray8, "Gray8", 1, 1, 0, kGray, aGray8),
    Entry(ifA8Gray8, "A8Gray8", 2, 2, 0, kGray | kAlpha, aGray8),
    Entry(ifGray16, "Gray16", 2, 1, 0, kGray, aGray),
    Entry(ifGray32, "Gray32", 4, 1, 0, kGray, aGray),
    Entry(ifGray64, "Gray64", 8, 1, 0, kGray, aGray),
    Entry(ifA16Gray16, "A16Gray16", 4, 2, 0, kGray | kAlpha, aGray),
    Entry(ifX5R1G1B1, "X5R1G1B1", 1, 3, 0, kBits, aChannel, ifUnknown, &kX5R1G1B1),
    Entry(ifR3G3B2, "R3G3B2", 1, 3, 0, kBits, aChannel, ifUnknown, &kR3G3B2),
    Entry(ifR5G6B5, "R5G6B5", 2, 3, 0, kBits, aChannel, ifUnknown, &kR5G6B5),
    Entry(ifA1R5G5B5, "A1R5G5B5", 2, 4, 0, kAlpha | kBits, aChannel, ifUnknown, &kA1R5G5B5),
    Entry(ifA4R4G4B4, "A4R4G4B4", 2, 4, 0, kAlpha | kBits, aChannel, ifUnknown, &kA4R4G4B4),
    Entry(ifX1R5G5B5, "X1R5G5B5", 2, 3, 0, kBits, aChannel, ifUnknown, &kX1R5G5B5),
    Entry(ifX4R4G4B4, "X4R4G4B4", 2, 3, 0, kBits, aChannel, ifUnknown, &kX4R4G4B4),
    Entry(ifR8G8B8, "R8G8B8", 3, 3, 0, 0, aRGB8),
    Entry(ifA8R8G8B8, "A8R8G8B8", 4, 4, 0, kAlpha, aA8R8G8B8),
    Entry(ifX8R8G8B8, "X8R8G8B8", 4, 3, 0, 0, aRGB8),
    Entry(ifR16G16B16, "R16G16B16", 6, 3, 0, 0, aChannel, ifB16G16R16),
    Entry(ifA16R16G16B16, "A16R16G16B16", 8, 4, 0, kAlpha, aChannel, ifA16B16G16R16),
    Entry(ifB16G16R16, "B16G16R16", 6, 3, 0, kSwapped, aChannel, ifR16G16B16),
    Entry(ifA16B16G16R16, "A16B16G16R16", 8, 4, 0, kAlpha | kSwapped, aChannel, ifA16R16G16B16),
    Entry(ifR32F, "R32F", 4, 1, 0, kFloat, aFloat),
    Entry(ifA32R32G32B32F, "A32R32G32B32F", 16, 4, 0, kAlpha | kFloat, aFloat, ifA32B32G32R32F),
    Entry(ifA32B32G32R32F, "A32B32G32R32F", 16, 4, 0, kAlpha | kFloat | kSwapped, aFloat, ifA32R32G32B32F),
    Entry(ifR16F, "R16F", 2, 1, 0, kFloat, aFloat),
    Entry(ifA16R16G16B16F, "A16R16G16B16F", 8, 4, 0, kAlpha | kFloat, aFloat, ifA16B16G16R16F),
    Entry(ifA16B16G16R16F, "A16B16G16R16F", 8, 4, 0, kAlpha | kFloat | kSwapped, aFloat, ifA16R16G16B16F),
    Entry(ifDXT1, "DXT1", 0, 4, 0, kAlpha | kBlock, aNone, ifUnknown, nullptr, ifA8R8G8B8),
    Entry(ifDXT3, "DXT3", 0, 4, 0, kAlpha | kBlock, aNone, ifUnknown, nullptr, ifA8R8G8B8),
    Entry(ifDXT5, "DXT5", 0, 4, 0, kAlpha | kBlock, aNone, ifUnknown, nullptr, ifA8R8G8B8),
    Entry(ifBTC, "BTC", 0, 1, 0, kBlock, aNone, ifUnknown, nullptr, ifGray8),
    Entry(ifATI1N, "ATI1N", 0, 1, 0, kBlock, aNone, ifUnknown, nullptr, ifGray8),
    Entry(ifATI2N, "ATI2N", 0, 2, 0, kBlock, aNone, ifUnknown, nullptr, ifA8R8G8B8),
};

// Must stay below kFormats, because objects in one file are initialised in order of definition and
// this one stores pointers into that table. Numbers without a format stay null.
const std::array<const FormatInfo*, MaxDataFormatId + 1> kById = [] {
    std::array<const FormatInfo*, MaxDataFormatId + 1> byId{};
    for (const FormatInfo& info : kFormats)
        byId[info.Format] = &info;
    // An alias to the same entry, set after the loop has filled it in. Looking up ifDefault
    // therefore returns an entry whose Format is ifA8R8G8B8.
    byId[ifDefault] = byId[ifA8R8G8B8];
    return byId;
}();

}  // namespace

const FormatInfo* FindFormatInfo(int32_t format)
{
    // Both bounds are tested before the cast, as a negative number would become a huge index. Null
    // can also come from a gap inside the range, so callers with an unchecked format must test the
    // result, as OrdinarySize does.
    return format >= 0 && format <= MaxDataFormatId ? kById[size_t(format)] : nullptr;
}
