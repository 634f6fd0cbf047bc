/*
 * Converts images to and from the block formats DXT1, DXT3, DXT5, BTC, ATI1N and ATI2N, which
 * store 4 x 4 pixels in a fixed number of bytes. BlockConvert drives it: it decodes a compressed
 * source into a plain image, converts that, stretches it to whole blocks if needed and encodes it
 * again. BlockDecode and BlockEncode walk the blocks row by row and leave each one to DecodeBlock
 * or EncodeBlock. Both directions build their colour and alpha tables with the same functions, so
 * the encoder picks indices against the values the decoder will produce.
 */
#include "formats/imaging/ImagingBlocks.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingUtility.h"

#include <cstdlib>
#include <cstring>

namespace {

// Adds in 64 bits so that values near the top of the range do not overflow in the sum; 5 becomes
// 8, and 8 stays 8.
int32_t RoundUp4(int32_t v) { return int32_t((int64_t(v) + 3) / 4 * 4); }

int32_t BlockBytes(DataFormat format)
{
    switch (format) {
    case ifBTC: return 4;
    case ifDXT1:
    case ifATI1N: return 8;
    default: return 16;
    }
}

struct Rgba {
    int32_t R, G, B, A;
};

// Scales 5 and 6 bit channels to 0..255, rounding down: red 31 gives 255 and red 16 gives 16 * 255
// / 31 = 131.
Rgba Expand565(uint16_t w)
{
    return {int32_t((w >> 11) & 31) * 255 / 31, int32_t((w >> 5) & 63) * 255 / 63, int32_t(w & 31) * 255 / 31, 255};
}

uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Load32(const uint8_t* p)
{
    // Each byte is widened first, as shifting a promoted int by 24 could reach its sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Store16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void Store32(uint8_t* p, uint32_t v) { Store16(p, uint16_t(v)), Store16(p + 2, uint16_t(v >> 16)); }

// The four colours of a colour block; fourColour chooses the interpolation.
void ColourTable(uint16_t w0, uint16_t w1, bool fourColour, Rgba table[4])
{
    const Rgba c0 = Expand565(w0), c1 = Expand565(w1);
    table[0] = c0;
    table[1] = c1;
    if (fourColour) {
        // The two extra colours lie at one and two thirds between the ends: red 255 and 0 give 170
        // and 85.
        table[2] = {(2 * c0.R + c1.R + 1) / 3, (2 * c0.G + c1.G + 1) / 3, (2 * c0.B + c1.B + 1) / 3, 255};
        table[3] = {(c0.R + 2 * c1.R + 1) / 3, (c0.G + 2 * c1.G + 1) / 3, (c0.B + 2 * c1.B + 1) / 3, 255};
    } else {
        table[2] = {(c0.R + c1.R) >> 1, (c0.G + c1.G) >> 1, (c0.B + c1.B) >> 1, 255};
        // In this mode entry 3 is the transparent one, with alpha 0.
        table[3] = {(c0.R + 2 * c1.R + 1) / 3, (c0.G + 2 * c1.G + 1) / 3, (c0.B + 2 * c1.B + 1) / 3, 0};
    }
}

// The order of the two ends selects the mode. With a0 above a1 there are six steps in between: 255
// and 0 give (6 * 255 + 3) / 7 = 219 first. Otherwise there are four steps, and the last two
// entries are fixed at 0 and 255.
void AlphaTable(int32_t a0, int32_t a1, int32_t table[8])
{
    table[0] = a0;
    table[1] = a1;
    if (a1 < a0) {
        for (int32_t k = 1; k <= 6; ++k)
            table[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
    } else {
        for (int32_t k = 1; k <= 4; ++k)
            table[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
        table[6] = 0;
        table[7] = 255;
    }
}

// Six bytes, lowest first, hold 16 indices of 3 bits; pixel i uses the bits from 3 * i on.
uint64_t Load48(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 5; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void DecodeAlphaBlock(const uint8_t* block, uint8_t values[16])
{
    int32_t table[8];
    AlphaTable(block[0], block[1], table);
    const uint64_t indices = Load48(block + 2);
    for (int i = 0; i < 16; ++i)
        values[i] = uint8_t(table[(indices >> (3 * i)) & 7]);
}

// Handing the highest value over first selects the table with six steps. If all 16 values are
// equal, the other table results, but entry 0 is already exact and every index stays 0.
void EncodeAlphaBlock(const uint8_t values[16], uint8_t* block)
{
    int32_t lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i)
        lo = std::min<int32_t>(lo, values[i]), hi = std::max<int32_t>(hi, values[i]);
    int32_t table[8];
    AlphaTable(hi, lo, table);
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int32_t best = 0;
        // Only a strictly smaller distance replaces the choice, so ties keep the lower index.
        for (int k = 1; k < 8; ++k)
            if (std::abs(table[k] - values[i]) < std::abs(table[best] - values[i]))
                best = k;
        indices |= uint64_t(best) << (3 * i);
    }
    block[0] = uint8_t(hi);
    block[1] = uint8_t(lo);
    for (int i = 0; i < 6; ++i)
        block[2 + i] = uint8_t(indices >> (8 * i));
}

// One 4 x 4 block of decompressed pixels (A8R8G8B8 as Rgba, Gray8 in R).
struct Block16 {
    Rgba px[16];
};

void DecodeBlock(DataFormat format, const uint8_t* b, Block16& out)
{
    Rgba colours[4];
    uint8_t alpha[16], second[16];
    switch (format) {
    case ifDXT1: {
        const uint16_t w0 = Load16(b), w1 = Load16(b + 2);
        // DXT1 has no mode flag: the order of the two colour words is what tells four colours from
        // three and transparency.
        ColourTable(w0, w1, w1 < w0, colours);
        const uint32_t idx = Load32(b + 4);
        for (int i = 0; i < 16; ++i)
            out.px[i] = colours[(idx >> (2 * i)) & 3];
        break;
    }
    case ifDXT3:
    case ifDXT5: {
        const uint8_t* c = b + 8;
        // DXT3 and DXT5 carry alpha in their first 8 bytes, so their colours use the four-colour
        // table whatever the word order.
        ColourTable(Load16(c), Load16(c + 2), true, colours);
        const uint32_t idx = Load32(c + 4);
        if (format == ifDXT3)
            for (int i = 0; i < 16; ++i)
                alpha[i] = uint8_t(((b[i / 2] >> (4 * (i & 1))) & 15) * 17);
        else
            DecodeAlphaBlock(b, alpha);
        for (int i = 0; i < 16; ++i) {
            out.px[i] = colours[(idx >> (2 * i)) & 3];
            out.px[i].A = alpha[i];
        }
        break;
    }
    case ifBTC: {
        // One bit per pixel chooses between the two gray levels in the first two bytes. Only R is
        // set, which is all the gray formats read.
        const uint16_t mask = Load16(b + 2);
        for (int i = 0; i < 16; ++i)
            out.px[i].R = (mask >> i) & 1 ? b[1] : b[0];
        break;
    }
    case ifATI1N:
        DecodeAlphaBlock(b, alpha);
        for (int i = 0; i < 16; ++i)
            out.px[i].R = alpha[i];
        break;
    default:  // ATI2N
        DecodeAlphaBlock(b, alpha);
        DecodeAlphaBlock(b + 8, second);
        // The two channels come from separate 8-byte blocks; blue is set to 0 and alpha to opaque.
        for (int i = 0; i < 16; ++i)
            out.px[i] = {alpha[i], second[i], 0, 255};
        break;
    }
}

// Squared distance over the colours only; alpha is left out and handled separately by the callers.
int32_t Distance(const Rgba& a, const Rgba& b)
{
    return (a.R - b.R) * (a.R - b.R) + (a.G - b.G) * (a.G - b.G) + (a.B - b.B) * (a.B - b.B);
}

uint16_t To565(const Rgba& c) { return uint16_t(((c.R / 8) << 11) | ((c.G / 4) << 5) | (c.B >> 3)); }

// Takes the two pixels furthest apart as the end colours, then gives each pixel the nearest table
// entry. For DXT1, a single pixel with alpha below 128 switches the whole block to three colours
// plus transparency.
void EncodeColourBlock(const Block16& in, bool dxt1, uint8_t* block)
{
    int32_t best = -1, bi = 0, bj = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = i + 1; j < 16; ++j) {
            const int32_t d = Distance(in.px[i], in.px[j]);
            if (d > best)
                best = d, bi = i, bj = j;
        }
    uint16_t c0 = To565(in.px[bi]), c1 = To565(in.px[bj]);
    bool transparent = false;
    if (dxt1)
        for (const Rgba& p : in.px)
            transparent = transparent || p.A < 128;
    // Puts the words in the order the decoder reads as the wanted mode: ascending or equal for
    // transparency, descending otherwise. If both are equal in an opaque block, all four entries
    // are the same colour and every index stays 0, so the decoder's transparent entry 3 is not
    // used.
    if (transparent ? c0 > c1 : c0 < c1)
        std::swap(c0, c1);
    Rgba table[4];
    ColourTable(c0, c1, !transparent, table);
    // Entry 3 is transparent in the three-colour mode, so opaque pixels must not choose it even
    // when its colour is nearest.
    const int candidates = transparent ? 3 : 4;
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int32_t index = 0;
        if (transparent && in.px[i].A < 128) {
            index = 3;
        } else {
            for (int k = 1; k < candidates; ++k)
                if (Distance(in.px[i], table[k]) < Distance(in.px[i], table[index]))
                    index = k;
        }
        indices |= uint32_t(index) << (2 * i);
    }
    Store16(block, c0);
    Store16(block + 2, c1);
    Store32(block + 4, indices);
}

void EncodeBlock(DataFormat format, const Block16& in, uint8_t* b)
{
    uint8_t values[16];
    switch (format) {
    case ifDXT1: EncodeColourBlock(in, true, b); break;
    case ifDXT3:
        // Cleared first because two pixels are merged into each byte with OR.
        std::memset(b, 0, 8);
        // Keeps the upper four bits: alpha 200 is stored as 12 and decodes to 12 * 17 = 204.
        for (int i = 0; i < 16; ++i)
            b[i / 2] |= uint8_t((in.px[i].A >> 4) << (4 * (i & 1)));
        EncodeColourBlock(in, false, b + 8);
        break;
    case ifDXT5:
        for (int i = 0; i < 16; ++i)
            values[i] = uint8_t(in.px[i].A);
        EncodeAlphaBlock(values, b);
        EncodeColourBlock(in, false, b + 8);
        break;
    case ifBTC: {
        int32_t sum = 0;
        for (const Rgba& p : in.px)
            sum += p.R;
        // Pixels above the mean form the high group, the others the low one, and each group is
        // stored as its average. Eight pixels of 10 and eight of 20 have mean 15 and store 10 and
        // 20 exactly.
        const int32_t mean = sum / 16;
        int32_t hiSum = 0, hiCount = 0, loSum = 0, loCount = 0;
        uint16_t mask = 0;
        for (int i = 0; i < 16; ++i) {
            if (in.px[i].R > mean) {
                mask |= uint16_t(1u << i);
                hiSum += in.px[i].R, ++hiCount;
            } else {
                loSum += in.px[i].R, ++loCount;
            }
        }
        b[0] = uint8_t(loCount ? LimitToByte(loSum / loCount) : 0);
        // In a block of one value no pixel is above the mean, so this count is 0 and must not be
        // divided by. The mask is then 0 too, and the high level is not used.
        b[1] = uint8_t(hiCount ? LimitToByte(hiSum / hiCount) : 0);
        Store16(b + 2, mask);
        break;
    }
    case ifATI1N:
        for (int i = 0; i < 16; ++i)
            values[i] = uint8_t(in.px[i].R);
        EncodeAlphaBlock(values, b);
        break;
    default:  // ATI2N
        for (int i = 0; i < 16; ++i)
            values[i] = uint8_t(in.px[i].R);
        EncodeAlphaBlock(values, b);
        for (int i = 0; i < 16; ++i)
            values[i] = uint8_t(in.px[i].G);
        EncodeAlphaBlock(values, b + 8);
        break;
    }
}

bool DecompressesToGray(DataFormat format) { return format == ifBTC || format == ifATI1N; }

}  // namespace

// Counts whole blocks, so a 5 x 5 picture is sized as 8 x 8: 32 bytes in DXT1, 64 in DXT5. Formats
// not listed give 0.
int64_t BlockPixelsSize(DataFormat format, int32_t width, int32_t height)
{
    const int64_t pixels = int64_t(RoundUp4(width)) * RoundUp4(height);
    switch (format) {
    case ifDXT1:
    case ifATI1N: return pixels / 2;
    case ifBTC: return pixels / 4;
    case ifDXT3:
    case ifDXT5:
    case ifATI2N: return pixels;
    default: return 0;
    }
}

// All block formats share the same 4 x 4 grid, so the format does not matter here.
void BlockCheckDimensions(DataFormat, int32_t& width, int32_t& height)
{
    width = RoundUp4(width);
    height = RoundUp4(height);
}

// The caller provides room for Width * Height pixels without row padding: one byte each for BTC
// and ATI1N, otherwise four in blue, green, red, alpha order.
void BlockDecode(const TImageData& blocks, uint8_t* pixels)
{
    const DataFormat format = blocks.Format;
    const bool gray = DecompressesToGray(format);
    const int32_t bpp = gray ? 1 : 4, blockBytes = BlockBytes(format);
    const uint8_t* b = blocks.Bits.get();
    Block16 block{};
    for (int32_t by = 0; by < blocks.Height; by += 4)
        for (int32_t bx = 0; bx < blocks.Width; bx += 4, b += blockBytes) {
            DecodeBlock(format, b, block);
            for (int i = 0; i < 16; ++i) {
                const int32_t x = bx + (i & 3), y = by + i / 4;
                // Blocks that reach over the right or bottom edge are decoded in full, but only
                // the pixels inside are stored.
                if (x >= blocks.Width || y >= blocks.Height)
                    continue;
                uint8_t* p = pixels + (int64_t(y) * blocks.Width + x) * bpp;
                const Rgba& c = block.px[i];
                if (gray) {
                    p[0] = uint8_t(c.R);
                } else {
                    p[0] = uint8_t(c.B), p[1] = uint8_t(c.G), p[2] = uint8_t(c.R), p[3] = uint8_t(c.A);
                }
            }
        }
}

void BlockEncode(const uint8_t* pixels, TImageData& blocks)
{
    const DataFormat format = blocks.Format;
    const bool gray = DecompressesToGray(format);
    const int32_t bpp = gray ? 1 : 4, blockBytes = BlockBytes(format);
    uint8_t* b = blocks.Bits.get();
    for (int32_t by = 0; by < blocks.Height; by += 4)
        for (int32_t bx = 0; bx < blocks.Width; bx += 4, b += blockBytes) {
            // A new zeroed block each time, so positions outside the picture count as zero and not
            // as pixels of the previous block.
            Block16 block{};
            for (int i = 0; i < 16; ++i) {
                const int32_t x = bx + (i & 3), y = by + i / 4;
                if (x >= blocks.Width || y >= blocks.Height)
                    continue;
                const uint8_t* p = pixels + (int64_t(y) * blocks.Width + x) * bpp;
                block.px[i] = gray ? Rgba{p[0], 0, 0, 255} : Rgba{p[2], p[1], p[0], p[3]};
            }
            EncodeBlock(format, block, b);
        }
}

// Replaces the image by its version in the target format. If the source is not a block format, the
// target must be one, since that path goes on to BlockEncode without a test.
void BlockConvert(TImageData& image, const FormatInfo& source, const FormatInfo& target)
{
    TImageData work;
    if (source.IsSpecial) {
        // BlockDecode writes one or four bytes per pixel depending on the format, so the buffer is
        // allocated in the plain format that belongs to the source.
        ImageAllocate(image.Width, image.Height, source.SpecialNearestFormat, work);
        BlockDecode(image, work.Bits.get());
        // Released only now, because the decoder was still reading from it.
        ImageRelease(image);
        if (!target.IsSpecial) {
            ImageConvert(work, target.Format);
            image = std::move(work);
            return;
        }
    } else {
        work = std::move(image);
    }
    // From one block format to another the pixels also pass through a plain format, here the one
    // BlockEncode expects for the target.
    ImageConvert(work, target.SpecialNearestFormat);
    int32_t width = work.Width, height = work.Height;
    target.CheckDimensions(target.Format, width, height);
    // The whole picture is stretched to the block grid, not padded at the edges: 5 x 5 pixels
    // become 8 x 8, and the image keeps that new size.
    if (width != work.Width || height != work.Height) {
        TImageData resized;
        ImageAllocate(width, height, work.Format, resized);
        StretchByNearest(work, 0, 0, work.Width, work.Height, resized, 0, 0, width, height);
        std::swap(work, resized);
    }
    ImageAllocate(width, height, target.Format, image);
    BlockEncode(work.Bits.get(), image);
}
