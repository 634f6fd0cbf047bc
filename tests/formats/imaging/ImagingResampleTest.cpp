// Resizing and stretching: the sampling filters' weights seen in pixels, the
// mapping tables' edges, the integer and floating paths, and nearest sampling
// against ImageMagick.

#include "ImagingTestSupport.h"

#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingResample.h"
#include "tests/support/Tools.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A one-row image of the given bytes, each pixel bpp equal bytes.
void FillRow(Image& image, const std::vector<uint8_t>& values)
{
    const int32_t bpp = FindFormatInfo(image.d.Format)->BytesPerPixel;
    for (size_t i = 0; i < values.size(); ++i)
        std::memset(image.d.Bits.get() + i * size_t(bpp), values[i], size_t(bpp));
}

std::vector<uint8_t> Channel(const TImageData& image, int channel)
{
    const int32_t bpp = FindFormatInfo(image.Format)->BytesPerPixel;
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < image.Width * image.Height; ++i)
        out.push_back(image.Bits[i * bpp + channel]);
    return out;
}

std::vector<float> Floats(const TImageData& image)
{
    std::vector<float> out(size_t(image.Width) * image.Height);
    std::memcpy(out.data(), image.Bits.get(), out.size() * 4);
    return out;
}

}  // namespace

// An R32F row with 1.0 at x = 4, stretched from 8 to 16 pixels: destination
// pixels 8, 7, 6 and 5 sit 0.25, 0.75, 1.25 and 1.75 source pixels from the
// impulse, so they show the filter's weights at those distances.
TEST(ImagingResample, EachFilterWeighsTheImpulseByItsFormula)
{
    struct Case {
        TSamplingFilter filter;
        float radius;
        int known;  // how many of the four weights are checked
        float w[4];
    } cases[] = {
        {sfBox, 1.0f, 4, {1, 0, 0, 0}},
        {sfTriangle, 1.0f, 4, {0.75f, 0.25f, 0, 0}},
        {sfCosine, 1.0f, 4, {0.8535534f, 0.1464466f, 0, 0}},
        {sfHermite, 1.0f, 4, {0.84375f, 0.15625f, 0, 0}},
        {sfQuadratic, 1.5f, 4, {0.6875f, 0.28125f, 0.03125f, 0}},
        {sfGaussian, 1.25f, 1, {0.7041306f}},
        {sfSpline, 2.0f, 4, {0.6119792f, 0.3151042f, 0.0703125f, 0.0026042f}},
        {sfLanczos, 3.0f, 1, {0.8900670f}},
        {sfMitchell, 2.0f, 4, {0.7821181f, 0.2560764f, -0.0234375f, -0.0147569f}},
        {sfCatmullRom, 2.0f, 4, {0.8671875f, 0.2265625f, -0.0703125f, -0.0234375f}},
    };
    for (const Case& c : cases) {
        Image source(8, 1, ifR32F), dest(16, 1, ifR32F);
        const float one = 1.0f;
        std::memcpy(source.d.Bits.get() + 16, &one, 4);
        StretchFiltered(source.d, 0, 0, 8, 1, dest.d, 0, 0, 16, 1, c.filter);
        const std::vector<float> out = Floats(dest.d);
        // The impulse reaches the pixels whose window, the source pixels from
        // floor(centre - radius) to ceil(centre + radius), holds it, and at
        // least one whose centre lies within a pixel of the radius.
        float reach = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const float centre = (float(i) + 0.5f) / 2 - 0.5f;
            if (std::floor(centre - c.radius) > 4 || std::ceil(centre + c.radius) < 4) {
                EXPECT_EQ(out[i], 0) << "filter " << c.filter << " pixel " << i;
            }
            if (out[i] != 0)
                reach = std::max(reach, std::abs(centre - 4));
        }
        EXPECT_GT(reach, c.radius - 1) << "filter " << c.filter;
        for (int k = 0; k < c.known; ++k)
            EXPECT_NEAR(out[size_t(8 - k)], c.w[k], 1e-6) << "filter " << c.filter << " distance " << 0.25 + 0.5 * k;
    }
}

// A flat image stays flat under every filter: each destination pixel's weights sum to 1.
TEST(ImagingResample, WeightsSumToOneForEveryFilterAndScale)
{
    for (int32_t f = 0; f < SamplingFilterCount; ++f)
        for (const int32_t size : {1, 3, 7, 19}) {
            Image source(9, 1, ifR32F), dest(size, 1, ifR32F);
            for (int32_t i = 0; i < 9; ++i) {
                const float v = 0.5f;
                std::memcpy(source.d.Bits.get() + i * 4, &v, 4);
            }
            StretchFiltered(source.d, 0, 0, 9, 1, dest.d, 0, 0, size, 1, TSamplingFilter(f));
            for (const float v : Floats(dest.d))
                EXPECT_NEAR(v, 0.5f, 1e-6) << "filter " << f << " to " << size;
        }
}

TEST(ImagingResample, LinearAndCubicExamplesInBytes)
{
    struct Case {
        DataFormat format;
        std::vector<uint8_t> source;
        int32_t width;
        TResizeFilter filter;
        std::vector<uint8_t> expect;
    } cases[] = {
        {ifGray8, {0, 0, 255, 255}, 2, rfBilinear, {31, 223}},
        {ifGray8, {0, 255}, 4, rfBilinear, {0, 63, 191, 255}},
        {ifR8G8B8, {0, 255}, 4, rfBilinear, {0, 63, 191, 255}},
        {ifA8Gray8, {0, 0, 255, 255}, 2, rfBilinear, {31, 223}},
        // Catmull-Rom overshoots below 0 and above 255 around the step; sums are clamped.
        {ifA8R8G8B8, {0, 0, 255, 255}, 8, rfBicubic, {0, 0, 0, 51, 203, 255, 255, 255}},
        {ifX8R8G8B8, {0, 0, 255, 255}, 8, rfBicubic, {0, 0, 0, 51, 203, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        Image image(int32_t(c.source.size()), 1, c.format);
        FillRow(image, c.source);
        ASSERT_TRUE(ImageResize(image.d, c.width, 1, c.filter));
        EXPECT_EQ(image.d.Format, c.format);
        ASSERT_EQ(image.d.Width, c.width);
        // Every byte of a pixel is its own channel: all show the same value, nothing spills past the row.
        for (int b = 0; b < FindFormatInfo(c.format)->BytesPerPixel; ++b)
            EXPECT_EQ(Channel(image.d, b), c.expect) << DataFormatName(c.format).toStdString() << " byte " << b;
    }
}

// A strong reduction: each source pixel's weight is far below 1/256, yet a
// flat picture keeps its value in every byte format.
TEST(ImagingResample, StrongReductionKeepsFlatPicturesFlat)
{
    for (const DataFormat format : {ifGray8, ifR8G8B8, ifA8R8G8B8})
        for (const TResizeFilter filter : {rfBilinear, rfBicubic}) {
            Image image(2000, 3, format);
            std::memset(image.d.Bits.get(), 200, size_t(image.d.Size));
            ASSERT_TRUE(ImageResize(image.d, 3, 1, filter));
            EXPECT_EQ(Channel(image.d, 0), (std::vector<uint8_t>(3, 200)))
                << DataFormatName(format).toStdString() << " filter " << filter;
        }
}

TEST(ImagingResample, SinglePixelAndSameSize)
{
    Image one(1, 1, ifA8R8G8B8);
    std::memcpy(one.d.Bits.get(), "\x11\x22\x33\x44", 4);
    ASSERT_TRUE(ImageResize(one.d, 4, 4, rfBicubic));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(ImageGetPixel32(one.d, x, y).Color, 0x44332211u);

    Image same(3, 2, ifR8G8B8);
    uint8_t* bits = same.d.Bits.get();
    same.d.Bits[5] = 7;
    EXPECT_TRUE(ImageResize(same.d, 3, 2, rfBicubic));
    EXPECT_EQ(same.d.Bits.get(), bits);
    EXPECT_EQ(same.d.Bits[5], 7);
}

// The float path reads and writes through the format's float functions: a
// 16-bit image is filtered as words, not as bytes.
TEST(ImagingResample, SixteenBitChannelsUseTheFloatPath)
{
    Image image(2, 1, ifR16G16B16);
    const uint16_t words[6] = {0, 0, 0, 65535, 65535, 65535};
    std::memcpy(image.d.Bits.get(), words, 12);
    ASSERT_TRUE(ImageResize(image.d, 4, 1, rfBilinear));
    std::vector<uint16_t> out(12);
    std::memcpy(out.data(), image.d.Bits.get(), 24);
    // 0.25 and 0.75 of 65535, rounded.
    EXPECT_EQ(out, (std::vector<uint16_t>{0, 0, 0, 16384, 16384, 16384, 49151, 49151, 49151, 65535, 65535, 65535}));
}

TEST(ImagingResample, IndexedImagesStretchByNearestAndKeepTheirPalette)
{
    Image image(2, 1, ifIndex8);
    image.d.Bits[0] = 3;
    image.d.Bits[1] = 200;
    image.d.Palette[200].Color = 0xFF123456;
    ASSERT_TRUE(ImageResize(image.d, 4, 1, rfBicubic));
    EXPECT_EQ(Channel(image.d, 0), (std::vector<uint8_t>{3, 3, 200, 200}));
    EXPECT_EQ(image.d.Palette[200].Color, 0xFF123456u);
}

TEST(ImagingResample, MappingTableEdges)
{
    // Four source pixels to eight with the triangle: the first destination
    // pixel's centre lies a quarter pixel before the source's start.
    const TMappingTable clamp = BuildMappingTable(0, 8, 0, 4, 4, sfTriangle, TEdgeMode::Clamp);
    const TMappingTable wrap = BuildMappingTable(0, 8, 0, 4, 4, sfTriangle, TEdgeMode::Wrap);
    ASSERT_EQ(clamp.size(), 8u);
    ASSERT_EQ(clamp[0].size(), 2u);
    EXPECT_EQ(clamp[0][0].Pixel, 0);
    EXPECT_EQ(clamp[0][0].Weight, 0.25f);
    EXPECT_EQ(clamp[0][1].Pixel, 0);
    EXPECT_EQ(clamp[0][1].Weight, 0.75f);
    EXPECT_EQ(wrap[0][0].Pixel, 3);
    EXPECT_EQ(wrap[0][1].Pixel, 0);
    EXPECT_EQ(clamp[7].back().Pixel, 3);
    EXPECT_EQ(wrap[7].back().Pixel, 0);
    // Shrinking a rectangle that starts at 2 of a 6-wide source: clamped into 2..5, wrapped around the image.
    const TMappingTable shrinkClamp = BuildMappingTable(0, 2, 2, 6, 6, sfCatmullRom, TEdgeMode::Clamp);
    const TMappingTable shrinkWrap = BuildMappingTable(0, 2, 2, 6, 6, sfCatmullRom, TEdgeMode::Wrap);
    int32_t low = 0, high = 0;
    FindExtremes(shrinkClamp, low, high);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 5);
    FindExtremes(shrinkWrap, low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 5);
    // One source pixel: every destination pixel takes it whole.
    const TMappingTable single = BuildMappingTable(0, 3, 5, 6, 10, sfLanczos, TEdgeMode::Clamp);
    for (const TCluster& cluster : single) {
        ASSERT_EQ(cluster.size(), 1u);
        EXPECT_EQ(cluster[0].Pixel, 5);
        EXPECT_EQ(cluster[0].Weight, 1.0f);
    }
    EXPECT_TRUE(BuildMappingTable(0, 0, 0, 4, 4, sfBox, TEdgeMode::Clamp).empty());
    EXPECT_TRUE(BuildMappingTable(0, 4, 3, 3, 4, sfBox, TEdgeMode::Clamp).empty());
}

TEST(ImagingStretchRect, RectanglesAndClipping)
{
    Image source(8, 1, ifGray8);
    FillRow(source, {0, 10, 20, 30, 40, 50, 60, 70});
    // A one-column rectangle at x = 5 samples column 5 with every filter.
    for (const TResizeFilter filter : {rfNearest, rfBilinear, rfBicubic}) {
        Image dest(3, 2, ifGray8);
        ASSERT_TRUE(ImageStretchRect(source.d, 5, 0, 1, 1, dest.d, 0, 0, 3, 2, filter));
        EXPECT_EQ(Channel(dest.d, 0), (std::vector<uint8_t>(6, 50))) << filter;
    }
    // Equal sizes copy; a destination of another format gets the converted pixels.
    Image argb(2, 1, ifA8R8G8B8);
    ASSERT_TRUE(ImageStretchRect(source.d, 6, 0, 2, 1, argb.d, 0, 0, 2, 1, rfBicubic));
    EXPECT_EQ(ImageGetPixel32(argb.d, 1, 0).Color, 0xFF464646u);
    // Half of the destination lies left of the image: the visible half shows the source's right half.
    Image clipped(4, 1, ifGray8);
    ASSERT_TRUE(ImageStretchRect(source.d, 0, 0, 8, 1, clipped.d, -4, 0, 8, 1, rfNearest));
    EXPECT_EQ(Channel(clipped.d, 0), (std::vector<uint8_t>{40, 50, 60, 70}));

    struct Refused {
        int32_t sx, sy, sw, sh, dx, dy, dw, dh;
    } refused[] = {
        {0, 0, 0, 1, 0, 0, 4, 1}, {0, 0, 8, 1, 0, 0, 0, 1}, {0, 0, -8, 1, 0, 0, 4, 1}, {0, 0, 8, 1, 0, 0, 4, -1},
        {8, 0, 4, 1, 0, 0, 4, 1}, {0, 0, 8, 1, 4, 0, 4, 1}, {0, 0, 8, 1, -9, 0, 4, 1}, {-20, 0, 8, 1, 0, 0, 4, 1},
    };
    for (const Refused& r : refused) {
        Image dest(4, 1, ifGray8);
        EXPECT_FALSE(ImageStretchRect(source.d, r.sx, r.sy, r.sw, r.sh, dest.d, r.dx, r.dy, r.dw, r.dh, rfBilinear))
            << r.sx << "," << r.sw << " -> " << r.dx << "," << r.dw;
        EXPECT_EQ(Channel(dest.d, 0), (std::vector<uint8_t>(4, 0)));
    }
}

TEST(ImagingStretchRect, BlockCompressedDestination)
{
    Image source(4, 4, ifA8R8G8B8);
    const uint32_t red = 0xFFFF0000;
    EXPECT_TRUE(ImageFillRect(source.d, 0, 0, 4, 4, &red));
    Image dest(8, 8, ifDXT1);
    ASSERT_TRUE(ImageStretchRect(source.d, 0, 0, 4, 4, dest.d, 0, 0, 8, 8, rfBilinear));
    EXPECT_EQ(dest.d.Format, ifDXT1);
    ASSERT_TRUE(ImageConvert(dest.d, ifA8R8G8B8));
    EXPECT_EQ(ImageGetPixel32(dest.d, 7, 7).Color, 0xFFFF0000u);
}

TEST(ImagingOperations, ReplaceColorInsideTheRectangleOnly)
{
    Image image(3, 2, ifR8G8B8);
    std::memcpy(image.d.Bits.get(), "\x01\x02\x03\x01\x02\x03\x09\x09\x09\x01\x02\x03\x01\x02\x03\x01\x02\x03", 18);
    const uint8_t from[3] = {1, 2, 3}, to[3] = {7, 7, 7};
    EXPECT_TRUE(ImageReplaceColor(image.d, 1, -5, 9, 6, from, to));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 18),
              QByteArray("\x01\x02\x03\x07\x07\x07\x09\x09\x09\x01\x02\x03\x01\x02\x03\x01\x02\x03", 18));
    EXPECT_TRUE(ImageReplaceColor(image.d, 10, 10, 2, 2, from, to));
    try {
        ImageReplaceColor(image.d, 0, 0, 1, 1, from, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EImagingError& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Error while replacing colors in rectangle X:0 Y:0 W:1 H:1 of image Image @")))
            << e.Message().toStdString();
    }
}

TEST(ImagingOperations, ResizeErrors)
{
    Image image(2, 2, ifGray8);
    for (const auto& size : {std::pair{0, 3}, std::pair{3, -1}}) {
        try {
            ImageResize(image.d, size.first, size.second, rfNearest);
            ADD_FAILURE() << "no error";
        } catch (const EImagingError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error while resizing image.  Image @")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(image.d.Width, 2);
    }
    TImageData invalid;
    EXPECT_FALSE(ImageResize(invalid, 3, 3, rfNearest));
}

// Nearest sampling takes source pixel x * step >> 16 with a 16.16 step of
// source size * 65536 div destination size. ImageMagick's -sample with its
// sampling point 1% into each destination pixel takes floor(x * source /
// destination) for sources under 100 pixels: the same pixels wherever the step
// is exact, which it is for the sizes below, enlarging and reducing. (Where the
// step is not exact our truncated step falls behind by one pixel now and then;
// ImageMagick's default -sample takes pixel centres, and its offset 0 drops a
// pixel wherever x * source / destination is a whole number.)
TEST(ImagingStretchRect, NearestMatchesImageMagickSample)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("pattern.ppm"));
    const int32_t sw = 10, sh = 6;
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PatternPpm(sw, sh));
    }
    const RgbImage pattern = ParsePpm(PatternPpm(sw, sh));
    Image source(sw, sh, ifR8G8B8);
    for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x) {
            const QRgb c = pattern.At(x, y);
            ImageSetPixel32(source.d, x, y, Color32{0xFF000000u | c});
        }
    const std::pair<int32_t, int32_t> sizes[]
        = {{16, 8}, {32, 12}, {20, 6}, {40, 24}, {10, 16}, {4, 3}, {5, 2}, {8, 4}};
    for (const auto& [dw, dh] : sizes) {
        const QByteArray out
            = RunTool(QStringLiteral("convert"),
                      {input, QStringLiteral("-define"), QStringLiteral("sample:offset=1"), QStringLiteral("-sample"),
                       QStringLiteral("%1x%2!").arg(dw).arg(dh), QStringLiteral("ppm:-")});
        const RgbImage oracle = ParsePpm(out);
        ASSERT_EQ(oracle.width, dw);
        Image dest(dw, dh, ifR8G8B8);
        ASSERT_TRUE(ImageStretchRect(source.d, 0, 0, sw, sh, dest.d, 0, 0, dw, dh, rfNearest));
        int mismatches = 0;
        for (int32_t y = 0; y < dh; ++y)
            for (int32_t x = 0; x < dw; ++x)
                if ((ImageGetPixel32(dest.d, x, y).Color & 0xFFFFFF) != (oracle.At(x, y) & 0xFFFFFF))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0) << dw << "x" << dh;
    }
}

// The floating path with the triangle filter enlarging is Pillow's BILINEAR on
// float images: the same centres, and at the edges our clamped duplicates give
// the edge pixel the weight Pillow gives it by renormalising.
TEST(ImagingStretchRect, FloatBilinearEnlargingMatchesPillow)
{
    const int32_t sw = 7, sh = 5, dw = 17, dh = 12;
    Image source(sw, sh, ifR32F);
    std::vector<float> values;
    for (int32_t i = 0; i < sw * sh; ++i)
        values.push_back(float((i * 37) % 101) / 100.0f);
    std::memcpy(source.d.Bits.get(), values.data(), values.size() * 4);
    const QString script = QStringLiteral("import sys\n"
                                          "from PIL import Image\n"
                                          "data = sys.stdin.buffer.read()\n"
                                          "im = Image.frombytes('F', (%1, %2), data)\n"
                                          "sys.stdout.buffer.write(im.resize((%3, %4), Image.BILINEAR).tobytes())\n")
                               .arg(sw)
                               .arg(sh)
                               .arg(dw)
                               .arg(dh);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    python.write(reinterpret_cast<const char*>(values.data()), qint64(values.size() * 4));
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    const QByteArray out = python.readAllStandardOutput();
    ASSERT_EQ(out.size(), dw * dh * 4) << python.readAllStandardError().toStdString();
    std::vector<float> oracle(size_t(dw * dh));
    std::memcpy(oracle.data(), out.constData(), size_t(out.size()));

    Image dest(dw, dh, ifR32F);
    ASSERT_TRUE(ImageStretchRect(source.d, 0, 0, sw, sh, dest.d, 0, 0, dw, dh, rfBilinear));
    const std::vector<float> ours = Floats(dest.d);
    for (size_t i = 0; i < ours.size(); ++i)
        ASSERT_NEAR(ours[i], oracle[i], 1e-5) << "pixel " << i % dw << "," << i / dw;
}
