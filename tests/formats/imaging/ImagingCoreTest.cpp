// The image record, the data formats and their conversions, utilities and errors.

#include "ImagingTestSupport.h"

#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingPixels.h"
#include "formats/imaging/ImagingUtility.h"

#include <cmath>
#include <cstring>
#include <random>

// Checks the image record, its pixel conversions and the helpers beneath them, mostly with inputs
// small enough to work out by hand. Image holds a record d that ImageConvert and the other
// operations change in place, so many tests write raw bytes into d.Bits, run an operation and read
// the bytes back. Channels lie in memory from the lowest bits up, so A8R8G8B8 is stored as blue,
// green, red, alpha. Broader tests run the conversions over the format ids and compare the fast
// loops with the generic ones.
TEST(ImagingUtility, ArithmeticAndChecksums)
{
    // A number that is not a power of two gives -1, which cannot be mistaken for the valid result
    // 0 of the number 1.
    EXPECT_EQ(Log2Exact(3), -1);
    EXPECT_EQ(Log2Exact(1), 0);
    EXPECT_EQ(Log2Exact(0x40000000), 30);
    EXPECT_EQ(FloorToInt(-1.5f), -2);
    EXPECT_EQ(CeilToInt(1.2f), 2);
    EXPECT_EQ(FloorToInt(2.0f), 2);
    EXPECT_EQ(MulDivWord(255, 65535, 255), 65535);
    // 65280 is 255 << 8, and 65280 * 255 / 65535 is just over 254, so a byte widened by a shift
    // does not come back as 255.
    EXPECT_EQ(MulDivWord(65280, 255, 65535), 254);
    // The larger side decides: 256 takes eight halvings to reach 1, which makes nine levels, while
    // the shorter side stays at 1 once it gets there.
    EXPECT_EQ(MipLevelCount(256, 64), 9);
    EXPECT_EQ(MipLevelCount(1, 1), 1);
    EXPECT_EQ(MipLevelCount(0, 5), 0);
    for (auto [value, word] : {std::pair{-1, 0}, std::pair{0, 0}, std::pair{65535, 65535}, std::pair{70000, 65535}})
        EXPECT_EQ(LimitToWord(value), word) << value;

    uint32_t dwords[2] = {0x11223344u, 0xA0B0C0D0u};
    SwapDwordBytesArray(dwords, 2);
    EXPECT_EQ(dwords[0], 0x44332211u);
    EXPECT_EQ(dwords[1], 0xD0C0B0A0u);

    uint32_t crc = 0xFFFFFFFF;
    Crc32Update(crc, "123456789", 9);
    // The caller supplies the all-ones start value and the final complement; Crc32Update does
    // neither. The expected number is the standard CRC-32 check value for these nine digits.
    EXPECT_EQ(~crc, 0xCBF43926u);

    uint8_t buffer[7];
    FillWords(buffer, 7, 0xA1B2);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 7), QByteArray("\xB2\xA1\xB2\xA1\xB2\xA1\xB2", 7));
    // Seven bytes leave three over after one dword. They are filled with the low word and then the
    // low byte, so the end reads 01 02 01 and not 01 02 03.
    FillDwords(buffer, 7, 0x04030201);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 7), QByteArray("\x01\x02\x03\x04\x01\x02\x01", 7));
}

TEST(ImagingUtility, FileNamesAndMasks)
{
    // A question mark may also stand for nothing at the end of a name, so "a" fits "a?". For
    // "a.b.c" the star has to stretch past the first dot before ".c" fits.
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"PHOTO.PSD", "*.psd", true}, {"a", "a?", true},      {"ab", "a", false},     {"abc.bmp", "*.b?p", true},
        {"x.tga", "*.bmp", false},    {"anything", "", true}, {"a.b.c", "*.c", true}, {"abc", "a**c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchFileMask(QString::fromLatin1(c.name), QString::fromLatin1(c.mask), false), c.match)
            << c.name << " " << c.mask;
    EXPECT_FALSE(MatchFileMask(QStringLiteral("A.PSD"), QStringLiteral("*.psd"), true));
    EXPECT_EQ(FileExtNoDot(QStringLiteral("C:\\a\\name")), QString());
    EXPECT_EQ(FileExtNoDot(QStringLiteral("*.tiff")), QStringLiteral("tiff"));
    // A trailing dot comes back as ".", which keeps such a name apart from one with no extension
    // at all.
    EXPECT_EQ(FileExtNoDot(QStringLiteral("name.")), QStringLiteral("."));
}

TEST(ImagingUtility, ClippingRectangles)
{
    // The last two arguments are a width and a height, so the right edge is -2 + 10 = 8 and the
    // bottom edge 3 + 4 = 7.
    const TRect bounds = RectFromBounds(-2, 3, 10, 4);
    EXPECT_EQ(bounds, Rect(-2, 3, 8, 7));

    int32_t sx = -3, sy = 0, w = 10, h = 10, dx = 0, dy = 0;
    // The arguments are changed in place. Three columns lie before the source, so the width drops
    // to 7 and the destination start moves along by the same 3.
    ClipCopyRect(sx, sy, w, h, dx, dy, 20, 20, Rect(0, 0, 20, 20));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(dx, 3);
    // Both starts before their images: source 0 still lands where it did, two pixels in.
    sx = -5, sy = 0, w = 10, h = 1, dx = -3, dy = 0;
    // Cutting five columns for the source moves the destination from -3 to 2, which is already
    // inside, so five columns remain. Cutting 3 and 5 separately would lose eight.
    ClipCopyRect(sx, sy, w, h, dx, dy, 20, 20, Rect(0, 0, 20, 20));
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(w, 5);

    int32_t x = -5, y = 8, fw = 10, fh = 10;
    // Columns -5 to 4 keep only 0 to 4, and rows 8 to 17 stop at the bottom edge 12, which leaves
    // four.
    ClipFillRect(x, y, fw, fh, Rect(0, 0, 12, 12));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(fw, 5);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(fh, 4);

    // Halving stretch clipped on the left: two destination pixels cost four source pixels.
    int32_t ssx = 0, ssy = 0, ssw = 20, ssh = 4, ddx = -2, ddy = 0, ddw = 10, ddh = 2;
    ClipStretchRect(ssx, ssy, ssw, ssh, ddx, ddy, ddw, ddh, 20, 4, Rect(0, 0, 100, 100));
    EXPECT_EQ(ssx, 4);
    EXPECT_EQ(ssw, 16);
    EXPECT_EQ(ddx, 0);
    EXPECT_EQ(ddw, 8);
}

TEST(ImagingImage, AllocateCloneAndDescribe)
{
    Image image(16, 16, ifDefault);
    EXPECT_EQ(image.d.Format, ifA8R8G8B8);
    EXPECT_EQ(image.d.Size, 1024);
    EXPECT_EQ(std::count(image.d.Bits.get(), image.d.Bits.get() + 1024, 0), 1024);

    // A clone replaces what the target held and has bytes of its own.
    image.d.Bits[5] = 0x5A;
    // The target starts with another size and an indexed format, so the checks below also show
    // that nothing of the old record, such as a palette, survives the clone.
    Image copy(3, 3, ifIndex8);
    EXPECT_TRUE(ImageClone(image.d, copy.d));
    EXPECT_EQ(copy.d.Width, 16);
    EXPECT_EQ(copy.d.Format, ifA8R8G8B8);
    EXPECT_EQ(copy.d.Palette, nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(copy.Bits()), copy.d.Size),
              QByteArray(reinterpret_cast<const char*>(image.Bits()), image.d.Size));
    copy.d.Bits[5] = 0;
    EXPECT_EQ(image.d.Bits[5], 0x5A);
    EXPECT_TRUE(ImageIsValid(image.d));

    // Moving a record hands its bytes on and leaves it empty.
    const uint8_t* bits = copy.Bits();
    const TImageData moved = std::move(copy.d);
    EXPECT_EQ(moved.Bits.get(), bits);
    EXPECT_EQ(moved.Size, 1024);
    EXPECT_EQ(copy.d.Bits, nullptr);
    // Size has to drop to 0 together with the pointer, or the emptied record would still claim
    // 1024 bytes that it no longer owns.
    EXPECT_EQ(copy.d.Size, 0);
    EXPECT_FALSE(ImageIsValid(copy.d));

    EXPECT_TRUE(ImageDescribe(image.d).contains(
        QStringLiteral("Width = 16px, Height = 16px, Format = A8R8G8B8, Size = 1,024 B")));
    // 100 * 100 * 4 is 40000 bytes, about 39.06 KiB, shown without a fraction. The 1024 bytes
    // above are still shown as bytes.
    Image big(100, 100, ifA8R8G8B8);
    EXPECT_TRUE(ImageDescribe(big.d).contains(QStringLiteral("Size = 39 KiB")));
    EXPECT_EQ(DataFormatName(12345), QStringLiteral("Unknown and unsupported format"));
}

TEST(ImagingImage, AllocateRefusesBadArgumentsWithAnError)
{
    // One record serves all the cases, and it must still be invalid after each refused allocation.
    // The 30000 by 30000 case needs 900,000,000 bytes, which fits a signed 32-bit size and is
    // refused all the same.
    TImageData image;
    struct Case {
        int32_t w, h;
        DataFormat format;
        const char* start;
    } cases[] = {
        {0, 5, ifR8G8B8, "Error while creating image data with params: Width=0 Height=5 Format=R8G8B8."},
        {4, 4, DataFormat(77),
         "Error while creating image data with params: Width=4 Height=4 Format=Unknown and unsupported format."},
        {30000, 30000, ifGray8, "Error while creating image data with params: Width=30000 Height=30000 Format=Gray8."},
    };
    for (const Case& c : cases) {
        try {
            ImageAllocate(c.w, c.h, c.format, image);
            ADD_FAILURE() << "no error for " << c.start;
        } catch (const EImagingError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromLatin1(c.start))) << e.Message().toStdString();
            // Only the outer text is fixed word for word; the reason after this separator is left
            // open.
            EXPECT_TRUE(e.Message().contains(QStringLiteral(" Exception Message: "))) << e.Message().toStdString();
        }
        EXPECT_FALSE(ImageIsValid(image));
    }
}

TEST(ImagingImage, ErrorTextIsFormattedBeforeTheInnerMessageIsAppended)
{
    try {
        try {
            // The percent signs look like placeholders of printf and QString::arg, so a second
            // round of formatting after the texts are joined would damage them.
            throw EConvertError(QStringLiteral("100% %s %1 done"));
        } catch (...) {
            // No exception is passed in. The inner message comes from the one being handled, so
            // the call belongs inside a catch block.
            RaiseImagingError(QStringLiteral("Loading \"C:\\50%%\\%d.tga\" failed."));
        }
    } catch (const EImagingError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Loading \"C:\\50%%\\%d.tga\" failed. Exception Message: 100% %s %1 done"));
    }
}

TEST(ImagingPixels, ExamplesOfTheFormatRules)
{
    Image gray(1, 1, ifA8Gray8);
    gray.d.Bits[0] = 128, gray.d.Bits[1] = 255;
    EXPECT_EQ(ImageGetPixel32(gray.d, 0, 0).Color, 0xFF808080u);

    // Both targets have a fourth byte that the source lacks: the unused one of X8R8G8B8 becomes 0,
    // while a real alpha becomes 255, that is, opaque.
    for (auto [target, fourth] : {std::pair{ifX8R8G8B8, 0}, std::pair{ifA8R8G8B8, 255}}) {
        Image rgb(2, 1, ifR8G8B8);
        std::memcpy(rgb.d.Bits.get(), "\x01\x02\x03\x04\x05\x06", 6);
        ASSERT_TRUE(ImageConvert(rgb.d, target));
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(rgb.d.Bits.get()), 8),
                  QByteArray("\x01\x02\x03", 3) + char(fourth) + QByteArray("\x04\x05\x06", 3) + char(fourth));
    }

    Image fp(1, 1, ifA32R32G32B32F);
    // Blue 1.5 is clamped to 255, green -0.25 to 0, and a NaN alpha becomes 0.
    const float values[4] = {1.5f, -0.25f, 0.5f, NAN};  // B, G, R, A
    std::memcpy(fp.d.Bits.get(), values, 16);
    ASSERT_TRUE(ImageConvert(fp.d, ifA8R8G8B8));
    // Red 0.5 becomes 32768 (halves to even) and then byte 127.
    EXPECT_EQ(ImageGetPixel32(fp.d, 0, 0).Color, 0x007F00FFu);

    Image g16(1, 1, ifGray16);
    const uint16_t v = 0x1234;
    std::memcpy(g16.d.Bits.get(), &v, 2);
    ASSERT_TRUE(ImageConvert(g16.d, ifGray8));
    EXPECT_EQ(g16.d.Bits[0], 0x12);
    g16.d.Bits[0] = 0xFF;
    // The byte goes into the high half and the low half stays 0, so white comes back as 0xFF00 and
    // not 0xFFFF.
    ASSERT_TRUE(ImageConvert(g16.d, ifGray16));
    EXPECT_EQ(g16.d.Bits[0] | (g16.d.Bits[1] << 8), 0xFF00);

    Image wide(1, 1, ifR16G16B16);
    const uint16_t bgr[3] = {1, 2, 3};
    std::memcpy(wide.d.Bits.get(), bgr, 6);
    // Both formats take six bytes a pixel, so the channels can be swapped inside the same buffer,
    // and the address must not change.
    uint8_t* before = wide.d.Bits.get();
    ASSERT_TRUE(ImageConvert(wide.d, ifB16G16R16));
    EXPECT_EQ(wide.d.Bits.get(), before);
    uint16_t swapped[3];
    std::memcpy(swapped, wide.d.Bits.get(), 6);
    EXPECT_EQ(swapped[0], 3);
    EXPECT_EQ(swapped[2], 1);

    // A 5-bit field of 31 becomes 255 << 8, written back to a byte as 254.
    Image packed(1, 1, ifX1R5G5B5);
    packed.d.Bits[0] = 0xFF, packed.d.Bits[1] = 0x7F;
    ASSERT_TRUE(ImageConvert(packed.d, ifR8G8B8));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(packed.d.Bits.get()), 3), QByteArray("\xFE\xFE\xFE", 3));
}

// One pixel carried between formats through its floating-point colour, and
// rows copied without their padding.
TEST(ImagingPixels, TranslatedPixelsAndPackedRows)
{
    Color32 palette[256] = {};
    palette[5].Color = 0xFFFF8000;  // orange
    // These results are rounded, unlike those of ImageConvert above: 0.5 * 255 = 127.5 gives 128
    // here and 127 there. In the orange case green 128 becomes 32 of 63, so the word is 0xF800 +
    // 0x0400 = 0xFC00. Pure red turns grey as 0.299 * 255, about 76 or 0x4C.
    struct Case {
        DataFormat from, to;
        QByteArray source, expected;
    } cases[] = {
        {ifR8G8B8, ifA16B16G16R16, QByteArray("\x00\x80\xFF", 3), QByteArray("\xFF\xFF\x80\x80\x00\x00\xFF\xFF", 8)},
        {ifIndex8, ifR5G6B5, QByteArray("\x05", 1), QByteArray("\x00\xFC", 2)},
        {ifA8R8G8B8, ifGray8, QByteArray("\x00\x00\xFF\x80", 4), QByteArray("\x4C", 1)},
        {ifR32F, ifR8G8B8, QByteArray("\x00\x00\x00\x3F", 4), QByteArray("\x80\x80\x80", 3)},  // grey
    };
    for (const Case& c : cases) {
        QByteArray dest(c.expected.size(), '\x55');
        PixelTranslate(reinterpret_cast<const uint8_t*>(c.source.constData()), reinterpret_cast<uint8_t*>(dest.data()),
                       c.from, c.to, palette, nullptr);
        EXPECT_EQ(dest.toHex(' '), c.expected.toHex(' '))
            << DataFormatName(c.from).toStdString() << " to " << DataFormatName(c.to).toStdString();
    }
    uint8_t block[8] = {}, out[4] = {};
    // DXT1 stores blocks of 4 by 4 pixels, so there is no single pixel to translate and the call
    // must throw.
    EXPECT_THROW(PixelTranslate(block, out, ifDXT1, ifA8R8G8B8, nullptr, nullptr), EImagingError);

    // Two rows of three 2-byte pixels, stored with 8-byte rows.
    const uint8_t padded[16] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    // The packed rows need 3 * 2 * 2 = 12 bytes. The thirteenth is a guard that must keep its
    // 0x55.
    uint8_t packed[13];
    std::memset(packed, 0x55, sizeof packed);
    PackRows(padded, packed, 3, 2, 2, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(packed), 13),
              QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x55", 13));
}

TEST(ImagingPixels, PalettesAndHalfFloats)
{
    Color32 palette[256] = {};
    // Entries 3 and 7 are equal, and the lower index wins, both for the exact colour and for the
    // nearest one when there is no exact match.
    palette[3].Color = 0xFF102030;
    palette[7].Color = 0xFF102030;
    Color32 c;
    c.Color = 0xFF102030;
    EXPECT_EQ(PaletteFindColor(palette, 256, c), 3);
    c.Color = 0xFF102031;
    EXPECT_EQ(PaletteFindColor(palette, 256, c), 3);

    // The index is split into 3 bits of red, 3 of green and 2 of blue, so 0xE0 has red at its full
    // 7 and the others at 0.
    PaletteFillBitFields(palette, 256, 3, 3, 2, 255);
    EXPECT_EQ(palette[0xFF].Color, 0xFFFFFFFFu);
    EXPECT_EQ(palette[0xE0].Color, 0xFFFF0000u);

    // The largest finite half is 65504. 65520 lies midway to 65536 and rounds up to infinity.
    EXPECT_EQ(SingleToHalf(65520.0f), 0x7C00);
    EXPECT_EQ(SingleToHalf(1e9f), 0x7C00);
    EXPECT_EQ(SingleToHalf(-1e9f), 0xFC00);
    EXPECT_EQ(SingleToHalf(1.0f), 0x3C00);
    // A value too small for a half becomes plain zero, and its sign is lost.
    EXPECT_EQ(SingleToHalf(-1e-9f), 0x0000);
    EXPECT_EQ(HalfToSingle(0x3C00), 1.0f);
    EXPECT_EQ(HalfToSingle(0x0001), std::ldexp(1.0f, -24));
    // A half holds each of these exactly, so they can be compared for equality. The last two are
    // 2^-14, the smallest normal half, and 2^-15, which is subnormal.
    for (float f : {0.5f, -2.25f, 1000.0f, 6.1035156e-05f, 3.0517578e-05f})
        EXPECT_EQ(HalfToSingle(SingleToHalf(f)), f);
    EXPECT_TRUE(std::isnan(HalfToSingle(SingleToHalf(NAN))));
}

// Every tight loop gives exactly what the per-pixel rules give.
TEST(ImagingPixels, FastConversionsEqualTheGenericRules)
{
    const DataFormat formats[]
        = {ifIndex8, ifGray8, ifGray16, ifR8G8B8, ifA8R8G8B8, ifX8R8G8B8, ifR16G16B16, ifA16R16G16B16};
    std::mt19937 random(7);
    const int count = 257;
    // Eight bytes is the largest pixel among these formats, so one buffer serves them all. The
    // constant seed gives the same bytes on each run.
    std::vector<uint8_t> source(count * 8);
    for (uint8_t& b : source)
        b = uint8_t(random());
    Color32 sourcePalette[256];
    for (Color32& e : sourcePalette)
        e.Color = random();
    for (DataFormat from : formats)
        for (DataFormat to : formats) {
            if (from == to || (to == ifIndex8 && from != ifGray8 && from != ifIndex8))
                continue;
            const FormatInfo& si = *FindFormatInfo(from);
            const FormatInfo& di = *FindFormatInfo(to);
            // Both buffers start with the same filler, so a fast loop that writes past its last
            // pixel shows up as a difference, as long as it stays inside the buffer.
            std::vector<uint8_t> fast(count * 8, 0xAA), generic(count * 8, 0xAA);
            Color32 fastPalette[256] = {}, genericPalette[256] = {};
            ConvertPixels(source.data(), fast.data(), count, si, di, sourcePalette, fastPalette);
            ConvertPixelsGeneric(source.data(), generic.data(), count, si, di, sourcePalette, genericPalette);
            EXPECT_EQ(fast, generic) << si.Name << " -> " << di.Name;
            // The palettes are compared too: both start at zero, so a path that fills its palette
            // when the other does not is caught.
            EXPECT_EQ(std::memcmp(fastPalette, genericPalette, sizeof fastPalette), 0) << si.Name << " -> " << di.Name;
        }
}

// Each format keeps the colours that it can hold through a round trip from A8R8G8B8.
TEST(ImagingPixels, EveryFormatRoundTripsThroughA8R8G8B8)
{
    for (int32_t id = 0; id <= MaxDataFormatId; ++id) {
        const FormatInfo* info = FindFormatInfo(id);
        if (!info || id == ifDefault)
            continue;
        Image image(8, 4, ifA8R8G8B8);  // whole blocks: no resize on the way
        // The width is even, so each row starts with white and then alternates: (0, 0) is white
        // and (1, 0) is black.
        for (int32_t i = 0; i < 32; ++i) {
            Color32 c;
            c.Color = i % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u;
            std::memcpy(image.d.Bits.get() + i * 4, &c, 4);
        }
        ASSERT_TRUE(ImageConvert(image.d, DataFormat(id))) << info->Name;
        ASSERT_TRUE(ImageIsValid(image.d)) << info->Name;
        ASSERT_TRUE(ImageConvert(image.d, ifA8R8G8B8)) << info->Name;
        const Color32 white = ImageGetPixel32(image.d, 0, 0);
        const Color32 black = ImageGetPixel32(image.d, 1, 0);
        // White may lose one step, since a 5-bit 31 comes back as 254, but black has to stay
        // exactly 0.
        EXPECT_GE(white.R, 254) << info->Name;
        EXPECT_EQ(black.R, 0) << info->Name;
        EXPECT_EQ(black.G, 0) << info->Name;
    }
}

TEST(ImagingPixels, EveryPairOfFormatsConverts)
{
    for (int32_t from = 2; from <= MaxDataFormatId; ++from) {
        if (!DataFormatIsValid(from))
            continue;
        for (int32_t to = 2; to <= MaxDataFormatId; ++to) {
            if (!DataFormatIsValid(to))
                continue;
            // Neither 6 nor 5 is a multiple of four, so formats made of blocks cannot hold this
            // image without resizing it.
            Image image(6, 5, DataFormat(from));
            for (int32_t i = 0; i < image.d.Size; ++i)
                image.d.Bits[i] = uint8_t(i * 29);
            ASSERT_TRUE(ImageConvert(image.d, DataFormat(to))) << from << " -> " << to;
            ASSERT_TRUE(ImageIsValid(image.d)) << from << " -> " << to;
            EXPECT_EQ(image.d.Format, to);
            // A special format on either side rounds the width up from 6 to 8, and converting back
            // to a plain format does not undo it.
            EXPECT_EQ(image.d.Width, FindFormatInfo(to)->IsSpecial || FindFormatInfo(from)->IsSpecial ? 8 : 6);
        }
    }
}

TEST(ImagingOperations, FlipFillAndCopy)
{
    Image image(2, 3, ifGray8);
    std::memcpy(image.d.Bits.get(), "\x01\x02\x03\x04\x05\x06", 6);
    ASSERT_TRUE(ImageFlipVertical(image.d));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 6), QByteArray("\x05\x06\x03\x04\x01\x02", 6));

    const uint8_t value = 9;
    // A rectangle wholly outside the image counts as success and changes nothing, whereas
    // ImageCopyRect below returns false for a destination outside.
    EXPECT_TRUE(ImageFillRect(image.d, 5, 5, 3, 3, &value));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 6), QByteArray("\x05\x06\x03\x04\x01\x02", 6));
    // Clipping leaves column 0 of rows 1 and 2, which are bytes 2 and 4 of the buffer.
    EXPECT_TRUE(ImageFillRect(image.d, -1, 1, 2, 9, &value));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 6), QByteArray("\x05\x06\x09\x04\x09\x02", 6));

    Image rgb(1, 1, ifR8G8B8);
    std::memcpy(rgb.d.Bits.get(), "\x10\x20\x30", 3);
    Image argb(2, 2, ifA8R8G8B8);
    // The copy converts between the formats on the way: the bytes 10 20 30 are blue, green and
    // red, and the missing alpha becomes 255.
    EXPECT_TRUE(ImageCopyRect(rgb.d, 0, 0, 1, 1, argb.d, 1, 1));
    EXPECT_EQ(ImageGetPixel32(argb.d, 1, 1).Color, 0xFF302010u);
    EXPECT_EQ(ImageGetPixel32(argb.d, 0, 0).Color, 0u);
    EXPECT_FALSE(ImageCopyRect(rgb.d, 0, 0, 1, 1, argb.d, 2, 0));

    Image swap(1, 1, ifB16G16R16);
    const uint16_t words[3] = {10, 20, 30};
    std::memcpy(swap.d.Bits.get(), words, 6);
    // Channels are counted in 16-bit words here, so the first and third words change places and
    // 10, 20, 30 becomes 30, 20, 10.
    EXPECT_TRUE(ImageSwapChannels(swap.d, 2, 0));
    uint16_t after[3];
    std::memcpy(after, swap.d.Bits.get(), 6);
    EXPECT_EQ(after[0], 30);
    EXPECT_EQ(after[2], 10);
}
