// A folder of tiny hostile files built into thumbnails as a user opens it, its
// workers included: each file the readers refuse gets the failure cell, each
// that holds a picture shows it at the size it holds, and the whole build
// costs no more than small pictures.

#include "CatalogueFixture.h"
#include "formats/registration/Registration.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HeapPeak.h"

TEST_F(CatalogueFixture, HostileFilesBuildIntoFailureCellsOrWhatTheyHold)
{
    RegisterPictureClasses();
    const struct {
        const char* name;
        const char* width;  // "134" x "134": the failure cell
        const char* height;
    } files[] = {
        {"png_16000.bmp", "134", "134"},  {"png_69.bmp", "134", "134"},       {"png_overflow.bmp", "134", "134"},
        {"png_69.png", "134", "134"},     {"png_grey_69.png", "134", "134"},  {"apng_frames.png", "1", "1"},
        {"apng_canvas.bmp", "1", "1"},    {"apng_corner.bmp", "134", "134"},  {"gif_35.gif", "134", "134"},
        {"gif_corner.bmp", "134", "134"}, {"tga_22.tga", "134", "134"},       {"j2k_tiles.tga", "134", "134"},
        {"jpeg_16000.tga", "134", "134"}, {"jpeg_16000.jpg", "134", "134"},   {"xpm_72.tif", "134", "134"},
        {"tiff_161.tif", "134", "134"},   {"tiff_no_rows.tif", "134", "134"}, {"tiff_cut.tif", "16", "16"},
        {"rle_16000.bmp", "134", "134"},
    };
    for (const auto& f : files)
        WriteBytes(QString::fromLatin1(f.name), ReadFixtureFile(QStringLiteral("hostile/") + QLatin1String(f.name)));
    catalogue.ThumbWorkers = 2;
    heap_peak::Reset();
    ShowFolder();
    if (heap_peak::Available()) {
        EXPECT_LT(heap_peak::RiseSinceReset(), int64_t(16) << 20);
    }
    const FolderCatalogue& lists = catalogue.Lists();
    ASSERT_EQ(lists.Count(), int(std::size(files)));
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        int i = 0;
        while (i < lists.Count() && lists.slBitMap[i] != QLatin1String(f.name))
            ++i;
        ASSERT_LT(i, lists.Count());
        EXPECT_EQ(lists.slImageWidth[i], QString::fromLatin1(f.width));
        EXPECT_EQ(lists.slImageHeight[i], QString::fromLatin1(f.height));
    }
}
