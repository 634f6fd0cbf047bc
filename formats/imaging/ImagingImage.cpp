// The image record's lifecycle, description, pixel access and palettes.

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingUtility.h"

#include <QLocale>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <sys/mman.h>

namespace {
// Turns an unknown format into a raised error, so the pixel functions below can use the returned
// entry without testing for null.
const FormatInfo& InfoOf(const TImageData& image)
{
    const FormatInfo* info = FindFormatInfo(image.Format);
    ImagingCheck(info != nullptr, "unknown data format");
    return *info;
}

// Rows follow each other without padding, so the address comes from the pixel number alone: in an
// image 10 pixels wide with 3 bytes a pixel, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
// The row product is taken in 64 bits. Special formats are refused because their single pixels
// have no address of their own.
uint8_t* PixelAddress(const TImageData& image, const FormatInfo& info, int32_t x, int32_t y)
{
    ImagingCheck(x >= 0 && y >= 0 && x < image.Width && y < image.Height && !info.IsSpecial,
                 "pixel outside the image or block-compressed image");
    return image.Bits.get() + (int64_t(y) * image.Width + x) * info.BytesPerPixel;
}
}  // namespace

// Advises only the large pages that lie wholly inside the block, so memory next to it is not
// touched by the advice. The block needs no particular alignment.
void AdviseLargePages(void* block, int64_t size)
{
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    // Blocks below 8 MiB are left alone.
    if (size < int64_t(4 * kLargePage))
        return;
    // The start is rounded up and the end down to a multiple of 2 MiB. A block of 9 MiB at address
    // 3 MiB gives 4 MiB to 12 MiB, so 8 MiB are advised.
    const auto start = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(block) + uintptr_t(size)) & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // advice only: a refusal changes nothing
}

// The new record is built in a local and moved into image at the end, so image never holds half a
// result. The two argument checks run before the release and leave the old picture in place; a
// later failure leaves image empty. A format size of zero or less answers false, while other
// library errors are raised again with the requested width and height.
bool ImageAllocate(int32_t width, int32_t height, DataFormat format, TImageData& image)
{
    try {
        ImagingCheck(width > 0 && height > 0, "width and height must be positive");
        ImagingCheck(DataFormatIsValid(format), "unknown data format");
        ImageRelease(image);
        if (format == ifDefault)
            format = DefaultDataFormat;
        const FormatInfo* info = FindFormatInfo(format);
        int32_t w = width, h = height;
        // From here on w and h count, not the arguments: the record takes their values as they
        // stand after this call, while the error text below keeps the requested ones.
        info->CheckDimensions(format, w, h);
        CheckPixelCount(w, h);
        const int64_t size = info->GetPixelsSize(format, w, h);
        if (size <= 0)
            return false;
        // The record keeps its size in an int32_t, so a larger value would not survive the cast
        // below.
        if (size > std::numeric_limits<int32_t>::max())
            throw EOutOfResources(QStringLiteral("The image needs more than 2 GiB."));
        TImageData result;
        result.Width = w;
        result.Height = h;
        result.Format = format;
        result.Size = int32_t(size);
        ImageBlock<uint8_t> bits = ZeroBlock<uint8_t>(size);
        ImageBlock<Color32> palette;
        // A palette entry takes 4 bytes, so 256 entries need 1024.
        if (info->PaletteEntries > 0)
            palette = ZeroBlock<Color32>(int64_t(info->PaletteEntries) * 4);
        result.Bits = std::move(bits);
        result.Palette = std::move(palette);
        image = std::move(result);
        return ImageIsValid(image);
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while creating image data with params: Width=%1 Height=%2 Format=%3.")
                              .arg(width)
                              .arg(height)
                              .arg(DataFormatName(format)));
    }
}

// Recomputes the byte size from format and dimensions and compares it with the stored one. A
// record whose width, height or format was changed without a new pixel block therefore fails, as
// does an indexed image without a palette.
bool ImageIsValid(const TImageData& image)
{
    const FormatInfo* info = FindFormatInfo(image.Format);
    if (!info || image.Width <= 0 || image.Height <= 0 || !image.Bits)
        return false;
    if (info->PaletteEntries > 0 && !image.Palette)
        return false;
    return info->GetPixelsSize(image.Format, image.Width, image.Height) == image.Size;
}

// Assigning an empty record drops the pixel and palette blocks through their owners; releasing an
// empty image again does no harm.
void ImageRelease(TImageData& image) { image = TImageData(); }

// Moves the image out before erasing its slot, so the pixels are handed over and not copied. The
// images behind it move down by one index. A bad index raises in at() before anything has changed.
TImageData TDynImageDataArray::Take(size_t index)
{
    TImageData taken = std::move(items_.at(index));
    items_.erase(items_.begin() + std::ptrdiff_t(index));
    return taken;
}

// An empty array counts as invalid, and one bad image is enough to refuse the whole array.
bool ImageArrayIsValid(TImageSpan images)
{
    if (images.empty())
        return false;
    for (const TImageData& image : images)
        if (!ImageIsValid(image))
            return false;
    return true;
}

// Makes a deep copy of pixels and palette. An invalid source answers false and leaves dest as it
// was; once dest has been released, a failed allocation leaves it empty.
bool ImageClone(const TImageData& source, TImageData& dest)
{
    if (!ImageIsValid(source))
        return false;
    // Must come before the release below, which would otherwise destroy the source itself.
    if (&source == &dest)
        return true;
    try {
        ImageRelease(dest);
        const FormatInfo& info = InfoOf(source);
        ImageBlock<uint8_t> bits = ZeroBlock<uint8_t>(source.Size);
        std::memcpy(bits.get(), source.Bits.get(), size_t(source.Size));
        ImageBlock<Color32> palette;
        if (info.PaletteEntries > 0) {
            palette = ZeroBlock<Color32>(int64_t(info.PaletteEntries) * 4);
            std::memcpy(palette.get(), source.Palette.get(), size_t(info.PaletteEntries) * 4);
        }
        // The fields are filled only after both blocks exist, so dest does not describe pixels it
        // lacks.
        dest.Width = source.Width;
        dest.Height = source.Height;
        dest.Format = source.Format;
        dest.Size = source.Size;
        dest.Bits = std::move(bits);
        dest.Palette = std::move(palette);
        return true;
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while cloning image. %1").arg(ImageDescribe(source)));
    }
}

bool DataFormatIsValid(int32_t format) { return FindFormatInfo(format) != nullptr; }

// The output is cleared first, so an unknown format leaves an empty entry and not the caller's old
// values.
bool DataFormatInfo(int32_t format, FormatInfo& info)
{
    info = FormatInfo{};
    const FormatInfo* entry = FindFormatInfo(format);
    if (!entry)
        return false;
    info = *entry;
    return true;
}

QString DataFormatName(int32_t format)
{
    const FormatInfo* info = FindFormatInfo(format);
    if (!info)
        return QStringLiteral("Unknown and unsupported format");
    // The length is bounded by the size of the Name field, so a name that fills it without a
    // closing zero is not read past its end.
    return QString::fromLatin1(info->Name, qsizetype(strnlen(info->Name, sizeof info->Name)));
}

// Answers a text for an invalid image too and raises nothing for it, which lets error handlers
// such as the one in ImageClone call it.
QString ImageDescribe(const TImageData& image)
{
    if (!ImageIsValid(image))
        return QStringLiteral("Access violation encountered when getting info on image at address %1.")
            .arg(PointerText(&image));
    // Sizes above 8192 bytes are shown in whole KiB, rounded down: 8192 stays "B", 10000 becomes 9
    // KiB.
    const bool kib = image.Size > 8192;
    return QStringLiteral(
               "Image @%1 info: Width = %2px, Height = %3px, Format = %4, Size = %5 %6, Bits @%7, Palette @%8.")
        .arg(PointerText(&image))
        .arg(image.Width)
        .arg(image.Height)
        .arg(DataFormatName(image.Format))
        .arg(QLocale().toString(qlonglong(kib ? image.Size >> 10 : image.Size)))
        .arg(kib ? QStringLiteral("KiB") : QStringLiteral("B"))
        .arg(PointerText(image.Bits.get()))
        .arg(PointerText(image.Palette.get()));
}

// The format's own function does the conversion. It also gets the palette, because a pixel of an
// indexed format holds only an entry number. Positions outside the image raise in PixelAddress.
Color32 ImageGetPixel32(const TImageData& image, int32_t x, int32_t y)
{
    const FormatInfo& info = InfoOf(image);
    return info.GetPixel32(PixelAddress(image, info, x, y), &info, image.Palette.get());
}

void ImageSetPixel32(TImageData& image, int32_t x, int32_t y, Color32 color)
{
    const FormatInfo& info = InfoOf(image);
    info.SetPixel32(PixelAddress(image, info, x, y), &info, image.Palette.get(), color);
}

// Same path as ImageGetPixel32, but the floating-point colour can carry channels of more than 8
// bits.
ColorFP ImageGetPixelFP(const TImageData& image, int32_t x, int32_t y)
{
    const FormatInfo& info = InfoOf(image);
    return info.GetPixelFP(PixelAddress(image, info, x, y), &info, image.Palette.get());
}

void ImageSetPixelFP(TImageData& image, int32_t x, int32_t y, const ColorFP& color)
{
    const FormatInfo& info = InfoOf(image);
    info.SetPixelFP(PixelAddress(image, info, x, y), &info, image.Palette.get(), color);
}

// Copies raw bytes; source and dest must not overlap.
void PixelCopy(const void* source, void* dest, int32_t bytesPerPixel)
{
    std::memcpy(dest, source, size_t(bytesPerPixel));
}

// Compares the stored bytes, not the colours: two palette indexes differ even if their entries
// hold the same colour, and so do the floats 0.0 and -0.0.
bool PixelEquals(const void* a, const void* b, int32_t bytesPerPixel)
{
    return std::memcmp(a, b, size_t(bytesPerPixel)) == 0;
}

// Converts through a floating-point colour as the common middle form, so a pair of formats needs
// no code of its own. Each palette belongs to the format on its side.
void PixelTranslate(const uint8_t* source, uint8_t* dest, DataFormat sourceFormat, DataFormat destFormat,
                    const Color32* sourcePalette, const Color32* destPalette)
{
    const FormatInfo* s = FindFormatInfo(sourceFormat);
    const FormatInfo* d = FindFormatInfo(destFormat);
    ImagingCheck(s && d && !s->IsSpecial && !d->IsSpecial, "pixel formats");
    d->SetPixelFP(dest, d, destPalette, s->GetPixelFP(source, s, sourcePalette));
}

ColorFP ColorFPClamp(const ColorFP& color)
{
    // The test is written so that a NaN fails v >= 0 and becomes 0.
    auto clamp = [](float v) { return v >= 0 ? (v > 1 ? 1.0f : v) : 0.0f; };
    return {clamp(color.B), clamp(color.G), clamp(color.R), clamp(color.A)};
}

// Looks for an exact match first and returns the lowest such index. Otherwise it takes the entry
// with the smallest sum of the four channel differences, the lower index winning a tie. An empty
// palette gives -1.
int32_t PaletteFindColor(const Color32* palette, int32_t entries, Color32 color)
{
    ImagingCheck(palette != nullptr, "palette must not be null");
    for (int32_t i = 0; i < entries; ++i)
        if (palette[i].Color == color.Color)
            return i;
    // 1020 is 4 * 255, the largest possible sum, and only a smaller one is accepted. A palette
    // whose entries all differ by 255 in every channel therefore also gives -1.
    int32_t best = 1020, result = -1;
    for (int32_t i = 0; i < entries; ++i) {
        const Color32 p = palette[i];
        int32_t diff = std::abs(int(p.R) - color.R);
        // The sum can only grow, so an entry is dropped as soon as a partial sum reaches the best
        // one.
        if (diff >= best)
            continue;
        diff += std::abs(int(p.G) - color.G);
        if (diff >= best)
            continue;
        diff += std::abs(int(p.B) - color.B);
        if (diff >= best)
            continue;
        diff += std::abs(int(p.A) - color.A);
        if (diff < best) {
            best = diff;
            result = i;
        }
    }
    return result;
}

// Entry i gets the grey level i itself, not a level spread over the range: 16 entries run from 0
// to 15. Past 255 the level wraps to 0.
void PaletteFillGray(Color32* palette, int32_t entries)
{
    for (int32_t i = 0; i < entries; ++i) {
        palette[i].A = 255;
        palette[i].R = palette[i].G = palette[i].B = uint8_t(i);
    }
}

// Reads each entry number as packed bit fields, blue lowest, then green, then red. With 3, 3 and 2
// bits for red, green and blue, entry 227 (binary 111 000 11) becomes red 255, green 0, blue 255.
// Entries beyond the last combination stay zero, alpha included.
void PaletteFillBitFields(Color32* palette, int32_t entries, int32_t redBits, int32_t greenBits, int32_t blueBits,
                          uint8_t alpha)
{
    try {
        ImagingCheck(palette != nullptr && redBits >= 0 && greenBits >= 0 && blueBits >= 0
                         && redBits + greenBits + blueBits <= 24,
                     "palette bit fields");
        std::memset(palette, 0, size_t(entries) * 4);
        const int64_t count = std::min<int64_t>(int64_t(1) << (redBits + greenBits + blueBits), entries);
        auto field = [](uint32_t index, int32_t shift, int32_t bits) -> uint8_t {
            // A field without bits has a maximum of 0, which would be divided by below.
            if (bits == 0)
                return 0;
            const uint32_t max = (1u << bits) - 1;
            // Stretches the field to 0..255: the 2-bit value 2 gives 2 * 255 / 3 = 170. The limit
            // of 24 bits in all keeps the product within 32 bits.
            return uint8_t(((index >> shift) & max) * 255 / max);
        };
        for (int32_t i = 0; i < count; ++i) {
            palette[i].B = field(uint32_t(i), 0, blueBits);
            palette[i].G = field(uint32_t(i), blueBits, greenBits);
            palette[i].R = field(uint32_t(i), blueBits + greenBits, redBits);
            palette[i].A = alpha;
        }
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while filling custom palette @%1 with %2 entries.")
                              .arg(PointerText(palette))
                              .arg(entries));
    }
}

void PaletteSwapChannels(Color32* palette, int32_t entries, int32_t channelA, int32_t channelB)
{
    ImagingCheck(palette != nullptr && channelA >= 0 && channelA <= 3 && channelB >= 0 && channelB <= 3,
                 "palette channels");
    for (int32_t i = 0; i < entries; ++i)
        std::swap(palette[i].Channels[channelA], palette[i].Channels[channelB]);
}

// Widens the exponent by 112, the difference between the two biases 127 and 15, and the mantissa
// by 13 bits. 0x3C00 has exponent 15, which becomes 127, so the result is 1.0. Exponent 31
// (infinity and NaN) maps to 255 and keeps its mantissa bits.
float HalfToSingle(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    int32_t exp = (half >> 10) & 0x1F;
    uint32_t mant = half & 0x3FF;
    uint32_t bits;
    if (exp == 0) {
        if (mant == 0) {
            bits = sign;
        } else {
            // Denormal: normalise it.
            while (!(mant & 0x400)) {
                // Shifts until the implied leading bit appears and lowers the exponent with each
                // step. The smallest value 0x0001 needs ten shifts, ends with exponent -9 and
                // field 103, and so gives 2 to the power -24.
                mant <<= 1;
                --exp;
            }
            ++exp;
            mant &= ~0x400u;
            bits = sign | (uint32_t(exp + 112) << 23) | (mant << 13);
        }
    } else if (exp == 31) {
        bits = sign | 0x7F800000u | (mant << 13);
    } else {
        bits = sign | (uint32_t(exp + 112) << 23) | (mant << 13);
    }
    float result;
    std::memcpy(&result, &bits, 4);
    return result;
}

// Rounds to the nearest half value, with ties going away from zero. Values too large become
// infinity, and values below the normal range become denormals.
uint16_t SingleToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const auto sign = uint16_t((bits >> 16) & 0x8000);
    const int32_t field = int32_t((bits >> 23) & 0xFF);
    uint32_t mant = bits & 0x7FFFFF;
    if (field == 255) {
        if (mant == 0)
            return uint16_t(sign | 0x7C00);
        const uint32_t top = mant >> 13;
        return uint16_t(sign | 0x7C00 | (top ? top : 1));  // stays a NaN
    }
    // The exponent in half bias: 1.0 has field 127 and gets 15. Zero or less means that the result
    // can only be a denormal.
    int32_t exp = field - 112;
    if (exp <= 0) {
        if (exp < -10)
            return 0;
        mant |= 0x800000;
        const int32_t shift = 14 - exp;
        // Adds half of the last kept bit before shifting. At exponent -10 the shift is 24, and 2
        // to the power -25 still rounds up to 1. A carry into bit 10 needs no care, since that
        // pattern is the smallest normal number.
        mant = (mant + (1u << (shift - 1))) >> shift;
        return uint16_t(sign | mant);
    }
    // Rounding may carry out of the mantissa, and then the exponent goes up by one. 65520 has
    // exponent 30 and mantissa 0x7FF000; the carry makes the exponent 31, so it becomes infinity.
    mant += 0x1000;
    if (mant & 0x800000) {
        mant = 0;
        ++exp;
    }
    if (exp > 30)
        return uint16_t(sign | 0x7C00);
    return uint16_t(sign | (exp << 10) | (mant >> 13));
}

// Writes one byte per pixel into unpadded rows, so dest needs width * height bytes. Source rows
// may be longer than their pixels, as sourceRowBytes sets their distance.
void ExpandBitsToBytes(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t sourceRowBytes,
                       int32_t bitsPerPixel)
{
    ImagingCheck(bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4, "bits per pixel");
    const int32_t perByte = 8 / bitsPerPixel;
    const uint8_t mask = uint8_t((1u << bitsPerPixel) - 1);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + int64_t(y) * sourceRowBytes;
        uint8_t* out = dest + int64_t(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits. With 2 bits a pixel, pixel 5 is the
            // second of byte 1 and is shifted by 8 - 2 * 2 = 4.
            const int32_t shift = 8 - bitsPerPixel * (x % perByte + 1);
            out[x] = uint8_t((row[x / perByte] >> shift) & mask);
        }
    }
}

// Drops the padding at the row ends: 5 pixels of 3 bytes in 16-byte rows put row 2 from offset 32
// to offset 30. The two blocks must not overlap, so it cannot pack in place.
void PackRows(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t bytesPerPixel,
              int32_t sourceRowBytes)
{
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(dest + rowBytes * size_t(y), source + int64_t(y) * sourceRowBytes, rowBytes);
}

// Tests bit 15 of little-endian words, which lies in the second byte of each; the first hit ends
// the search.
bool WordsHaveTopBit(int64_t count, const uint8_t* words)
{
    for (int64_t i = 0; i < count; ++i)
        if (words[i * 2 + 1] & 0x80)
            return true;
    return false;
}

// The fourth byte of each pixel is taken as alpha; false means that it is zero throughout, also
// for a count of 0.
bool DwordsHaveAlpha(int64_t count, const uint8_t* dwords)
{
    for (int64_t i = 0; i < count; ++i)
        if (dwords[i * 4 + 3] != 0)
            return true;
    return false;
}
