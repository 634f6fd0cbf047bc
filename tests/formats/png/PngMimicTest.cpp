// Pictures written by Pillow, ImageMagick and netpbm at every colour type, bit
// depth and interlace method, compared pixel by pixel with Pillow's decode; and
// our writer's files checked by pngcheck and read back through libpng.
#include "PngTestSupport.h"

#include "formats/png/PngSamples.h"

#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/Fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace pngtest;

namespace {

std::vector<std::string> FixtureNames()
{
    std::vector<std::string> names;
    const QDir dir(FixtureFile(QStringLiteral("png")));
    for (const QString& file : dir.entryList({QStringLiteral("*.rgba")}, QDir::Files, QDir::Name))
        names.push_back(file.chopped(5).toStdString());
    return names;
}

// What the picture shows at (x, y) as R, G, B, A: the stored colour (through
// the colour table for paletted storage) and the alpha of the plane, the
// palette's alpha table or the key colour.
std::array<uint8_t, 4> Shown(const TPNGObject& png, int x, int y)
{
    const TChunkIHDR& header = png.HeaderChunk();
    const TColor c = header.Section->PixelColor(x, y);
    uint8_t alpha = 255;
    const auto* trns = png.ChunkList.FindChunk<TChunktRNS>();
    switch (png.TransparencyKind()) {
    case TPNGTransparencyKind::KeyColor: alpha = c == png.TransparentKeyColor() ? 0 : 255; break;
    case TPNGTransparencyKind::Partial:
        if (!header.AlphaPlane.empty())
            alpha = header.AlphaPlane[size_t(y) * header.Width + x];
        else
            alpha = trns->AlphaTable[pngrows::GetSample(header.Section->ScanLine(y), x, header.SectionBits())];
        break;
    default: break;
    }
    return {GetRValue(c), GetGValue(c), GetBValue(c), alpha};
}

// The class applies its gamma lookup while reading, into the stored pixels and
// palette; Pillow ignores gAMA. The expected colour is the lookup of Pillow's.
std::array<uint8_t, 256> ExpectedLookup(const TPNGObject& png)
{
    std::array<uint8_t, 256> lookup;
    const auto* gama = png.ChunkList.FindChunk<TChunkgAMA>();
    for (int i = 0; i < 256; ++i)
        lookup[i] = uint8_t(i);
    if (gama && gama->GammaValue() != 0)
        for (int i = 1; i < 256; ++i)
            lookup[i]
                = uint8_t(std::nearbyint(255.0 * std::pow(i / 255.0, 1.0 / (gama->GammaValue() / 100000.0 * 2.2))));
    return lookup;
}

class PngMimic : public ::testing::TestWithParam<std::string> {
protected:
    QString Name() const { return QString::fromStdString(GetParam()); }
};

TEST_P(PngMimic, MatchesPillowPixelByPixel)
{
    TPNGObject png;
    png.LoadFromFile(ToDrivePath(Fixture(Name() + ".png")));
    const QByteArray golden = ReadFile(Fixture(Name() + ".rgba"));
    ASSERT_EQ(golden.size(), png.Width() * png.Height() * 4);
    const auto lookup = ExpectedLookup(png);
    int mismatches = 0;
    for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < png.Width(); ++x) {
            const auto* g = reinterpret_cast<const uint8_t*>(golden.constData()) + (y * png.Width() + x) * 4;
            const std::array<uint8_t, 4> expected{lookup[g[0]], lookup[g[1]], lookup[g[2]], g[3]};
            const auto shown = Shown(png, x, y);
            if (shown != expected && ++mismatches <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(shown[0]) << "," << int(shown[1]) << ","
                              << int(shown[2]) << "," << int(shown[3]) << " instead of " << int(expected[0]) << ","
                              << int(expected[1]) << "," << int(expected[2]) << "," << int(expected[3]);
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(PngMimic, RewritePassesPngcheckAndReadsBackThroughLibpng)
{
    const QByteArray original = ReadFile(Fixture(Name() + ".png"));
    TPNGObject png;
    Load(png, original);
    const bool hasGamma = png.ChunkList.FindChunk<TChunkgAMA>() != nullptr;
    const QByteArray rewritten = Save(png);
    QString message;
    EXPECT_TRUE(PngCheck(rewritten, &message)) << message.toStdString();
    const Decoded before = LibpngDecode(original);
    const Decoded after = LibpngDecode(rewritten);
    ASSERT_TRUE(before.ok && after.ok);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    if (hasGamma)
        return;  // gamma lookups do not invert exactly; the writer's tests bound the difference
    EXPECT_TRUE(after.rgba == before.rgba);

    // Our reader takes its own output back unchanged.
    TPNGObject again;
    Load(again, rewritten);
    for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < png.Width(); ++x)
            ASSERT_EQ(Shown(again, x, y), Shown(png, x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngMimic, ::testing::ValuesIn(FixtureNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
