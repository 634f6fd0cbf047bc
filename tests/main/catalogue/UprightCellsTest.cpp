// Photos stand in their cells as their cameras meant them: the eight EXIF
// orientations held to Pillow's exif_transpose, made on the window's thread
// and by the workers, from the decode and from the embedded thumbnail, and
// again from the cache. A tag the picture contradicts and a tag no camera
// writes leave the photo as stored. Showing never changes a file.
#include "CatalogueFixture.h"

#include "formats/exif/ImgData.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Tools.h"

#include <QFile>

namespace {

struct Photo {
    const char* name;
    const char* width;  // as the catalogue lists it
    const char* height;
    bool upright;  // held to Pillow's exif_transpose; else to its plain decode
};

// The fixtures of tests/fixtures/orientation (see make_fixtures.py there).
const Photo Photos[] = {
    {"o1.jpg", "256", "160", true},       {"o2.jpg", "256", "160", true},    {"o3.jpg", "256", "160", true},
    {"o4.jpg", "256", "160", true},       {"o5.jpg", "160", "256", true},    {"o6.jpg", "160", "256", true},
    {"o7.jpg", "160", "256", true},       {"o8.jpg", "160", "256", true},    {"thumb6.jpg", "160", "256", true},
    {"turned6.jpg", "160", "256", false}, {"bad9.jpg", "256", "160", false},
};

// Mean difference per channel that JPEG coding and resampling leave between
// two readings of one photo; a wrong turn or mirror of these photos is far
// above it.
constexpr double Tolerance = 4;

class UprightCells : public CatalogueFixture, public ::testing::WithParamInterface<int> {
protected:
    // The entry named name, -1 when none.
    int IndexOf(const char* name) const
    {
        const FolderCatalogue& lists = catalogue.Lists();
        for (int i = 0; i < lists.Count(); ++i)
            if (lists.slBitMap[i] == QLatin1String(name))
                return i;
        return -1;
    }
};

TEST_P(UprightCells, StandAsTheCameraMeantThemAndStayUprightInTheCache)
{
    catalogue.ThumbWorkers = GetParam();
    catalogue.ExifThumbnail = ReadEmbeddedThumbnail;
    QStringList natives;
    for (const Photo& photo : Photos) {
        natives << Native(Folder + photo.name);
        ASSERT_TRUE(QFile::copy(FixtureFile(QStringLiteral("orientation/") + photo.name), natives.last()));
    }
    const std::vector<RgbImage> upright = PillowUpright(natives, ThumbPictureMax);
    const std::vector<RgbImage> stored = PillowDecode(natives, ThumbPictureMax);

    const auto expectUpright = [&](const char* when) {
        const FolderCatalogue& lists = catalogue.Lists();
        ASSERT_EQ(lists.Count(), int(std::size(Photos))) << when;
        for (size_t i = 0; i < std::size(Photos); ++i) {
            const Photo& photo = Photos[i];
            const int index = IndexOf(photo.name);
            ASSERT_GE(index, 0) << photo.name;
            EXPECT_EQ(lists.slImageWidth[index], QString::fromUtf8(photo.width)) << photo.name << ' ' << when;
            EXPECT_EQ(lists.slImageHeight[index], QString::fromUtf8(photo.height)) << photo.name << ' ' << when;
            const RgbImage& expected = photo.upright ? upright[i] : stored[i];
            const int left = (ThumbCellSize - expected.width) / 2, top = (ThumbCellSize - expected.height) / 2;
            EXPECT_LT(MeanDifference(expected, *lists.Cell(index), left, top, 1), Tolerance)
                << photo.name << ' ' << when;
        }
        // The photo differs in each orientation: a cell left as stored would fail.
        EXPECT_GT(MeanDifference(upright[1], *lists.Cell(IndexOf("o1.jpg")), 3, 27, 1), 10 * Tolerance);
    };

    ASSERT_EQ(ShowFolder(), FolderShow::Building);
    expectUpright("built");
    ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
    expectUpright("from the cache");

    for (const Photo& photo : Photos)
        EXPECT_EQ(ReadBytes(Folder + photo.name), ReadFixtureFile(QStringLiteral("orientation/") + photo.name))
            << photo.name;
}

// 0: every cell made on the window's thread; 2: the workers make them.
INSTANTIATE_TEST_SUITE_P(Catalogue, UprightCells, ::testing::Values(0, 2));

}  // namespace
