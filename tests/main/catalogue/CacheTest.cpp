// The cache files, validation, loading and the entry operations.

#include "CatalogueFixture.h"
#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/CachedCells.h"
#include "main/catalogue/FolderDelete.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/StringLists.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <map>

namespace {

// Follows a folder's thumbnails from the first build into the cache files and back, then through
// adding, renewing, merging and removing entries. A build fills parallel lists and one cell per
// picture, and the cache stores them as text lists and one wide strip of cells. The tests write
// small pictures, call ShowFolder, and compare rows, lists and files. Index i has to mean the same
// entry in every list and in the strip, while the rows may be sorted differently from the cache.
// The picture colours tell the cells apart in the pixel checks.
QColor PictureRed() { return QColor(200, 30, 30); }
QColor PictureGreen() { return QColor(30, 180, 60); }
QColor PictureBlue() { return QColor(40, 50, 220); }

}  // namespace

TEST(SizeText, KilobytesRoundedHalfToEvenInTheLocale)
{
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // Two decimals, with ties going to the even digit: 128 / 1024 = 0.125 gives 0.12, while 384 /
    // 1024 = 0.375 gives 0.38. Trailing zeros are dropped, so 10240 gives 10. The last size does
    // not fit in 32 signed bits and is written without group separators.
    const Case cases[] = {
        {0, "0"},
        {1000, "0.98"},
        {1536, "1.5"},
        {128, "0.12"},
        {384, "0.38"},
        {10240, "10"},
        {3LL * 1024 * 1024 * 1024, "3145728"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSizeText(c.bytes), QLatin1String(c.text)) << c.bytes;

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FileSizeText(1536), QStringLiteral("1,5"));
    EXPECT_EQ(FileSizeText(3LL * 1024 * 1024 * 1024), QStringLiteral("3145728"));
    // The default locale belongs to the whole process; left German, it would put commas into the
    // size texts of later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(CatalogueFixture, CacheFolderDropsTheDriveColon)
{
    // The path goes in without a closing backslash and comes back with one, so callers can append
    // a file name directly.
    EXPECT_EQ(catalogue.CacheFolderOf(QStringLiteral("C:\\Photos\\2008")),
              QStringLiteral("T:\\data\\BaseThumbnail\\C\\Photos\\2008\\"));
}

TEST_F(CatalogueFixture, BuildWritesTheSevenListsAndTheStrip)
{
    WritePicture(QStringLiteral("a.bmp"), 40, 20, PictureRed());
    WritePicture(QStringLiteral("b.BMP"), 20, 40, PictureGreen());
    WritePicture(QStringLiteral("c.png.bmp"), 30, 30, PictureBlue());
    WriteBytes(QStringLiteral("notes.txt"), "not a picture");
    WriteBytes(QStringLiteral("x.tiff"), "skipped");
    WriteBytes(QStringLiteral("x.jpe"), "skipped");
    // A folder with a picture extension must not become an entry, just as the text, tiff and jpe
    // files above must not.
    QDir(Native(Folder)).mkdir(QStringLiteral("y.jpg"));

    EXPECT_EQ(ShowFolder(), FolderShow::Building);
    ASSERT_TRUE(QDir(Native(Cache())).exists());
    EXPECT_EQ(Cache(), QStringLiteral("T:\\data\\BaseThumbnail\\T\\photos\\"));

    // The cache keeps the order of the build (the file system's); the rows are sorted.
    const QStringList names = CacheLines(CacheFiles::BitMap);
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(view.rowTexts(), (QStringList{"a.bmp", "b.BMP", "c.png.bmp"}));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QStringLiteral("Sorted by Name ascending"));
    // The finished build focuses and selects the first row and reports one click, as if the user
    // had chosen it.
    EXPECT_EQ(view.itemIndex, 0);
    EXPECT_EQ(view.selectedRows(), std::vector<int>{0});
    EXPECT_EQ(view.clicks, 1);

    const QStringList widths = CacheLines(CacheFiles::ImageWidth);
    const QStringList heights = CacheLines(CacheFiles::ImageHeight);
    const QStringList sizes = CacheLines(CacheFiles::FileSize);
    const QStringList dates = CacheLines(CacheFiles::FileDateTime);
    // New entries get a tick of 0 and an empty comment, and the empty comment still takes a line
    // so that the line numbers keep matching.
    EXPECT_EQ(CacheLines(CacheFiles::Favorites), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(CacheLines(CacheFiles::Comment), (QStringList{"", "", ""}));
    ASSERT_EQ(dates.size(), 3);
    const QImage strip(Native(Cache() + CacheFiles::Strip), "BMP");
    // One cell of 134 by 134 per entry, side by side: three entries make 402 by 134.
    ASSERT_EQ(strip.size(), QSize(3 * 134, 134));
    const QByteArray stripBytes = ReadBytes(Cache() + CacheFiles::Strip);
    EXPECT_EQ(stripBytes.size(), 54 + 1208 * 134);  // rows of 3 x 402 bytes padded to 1208
    EXPECT_EQ(quint8(stripBytes[28]), 24);          // bits per pixel

    // The index runs over the cached names, not the rows, because sizes, dimensions and cells
    // follow the cache's order.
    for (int i = 0; i < 3; ++i) {
        const QFileInfo info(Native(Folder + names[i]));
        EXPECT_EQ(sizes[i], FileSizeText(info.size()));
        const QImage picture(info.filePath(), "BMP");
        EXPECT_EQ(widths[i], QString::number(picture.width()));
        EXPECT_EQ(heights[i], QString::number(picture.height()));
        // Cell i sits at columns 134 i .. 134 i + 133: ring, outline, ground, picture.
        EXPECT_EQ(strip.pixelColor(134 * i, 0), QColor(Qt::white));
        EXPECT_EQ(strip.pixelColor(134 * i + 1, 1), QColor(Qt::black));
        EXPECT_EQ(strip.pixelColor(134 * i + 2, 2), QColor(Qt::white));  // ground: window colour
        // The middle of the cell lies inside each picture: one 20 wide starts at column (134 - 20)
        // / 2 = 57 and ends at 76. For the third entry the point is column 268 + 67 = 335.
        EXPECT_EQ(strip.pixelColor(134 * i + 67, 67), picture.pixelColor(0, 0)) << names[i].toStdString();
    }
}

TEST_F(CatalogueFixture, KnownFolderIsShownFromItsCacheInNewColours)
{
    WritePicture(QStringLiteral("a.bmp"), 100, 50, PictureRed());
    WritePicture(QStringLiteral("b.bmp"), 60, 60, PictureGreen());
    WritePicture(QStringLiteral("c.bmp"), 1, 1, PictureBlue());  // a blank cell: no picture frame to find
    ShowFolder();
    // Copied out as images, since the next visit replaces the cells in the catalogue.
    std::vector<QImage> built;
    for (int i = 0; i < catalogue.Count(); ++i)
        built.push_back(catalogue.Lists().Cell(i)->ToQImage());

    // Re-framed in the colours they were drawn in, the cells come back unchanged
    // (the white ring and the white ground are one region to the flood fill).
    EXPECT_EQ(ShowFolder(), FolderShow::FromCache);
    for (int i = 0; i < catalogue.Count(); ++i)
        EXPECT_EQ(catalogue.Lists().Cell(i)->ToQImage(), built[i]) << catalogue.Lists().slBitMap[i].toStdString();

    // The first colour is the frame's, the second the ground's. They are no part of validation, so
    // the old cache is still taken and its cells are drawn over in the new colours.
    catalogue.Colours = {RGB(0, 0, 255), RGB(255, 255, 0)};
    EXPECT_TRUE(catalogue.CacheIsCurrent(Folder));
    EXPECT_EQ(ShowFolder(), FolderShow::FromCache);
    EXPECT_EQ(view.rowTexts(), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel2), QStringLiteral("  3 image file(s)"));

    // Looked up by name because the position in the lists depends on the order in which the file
    // system gave the files.
    const int a = Entries(catalogue.Lists().slBitMap).indexOf(QStringLiteral("a.bmp"));
    const TBitmap& cell = *catalogue.Lists().Cell(a);
    EXPECT_EQ(CellPixel(cell, 0, 0), QColor(Qt::white));
    EXPECT_EQ(CellPixel(cell, 133, 133), QColor(Qt::white));
    EXPECT_EQ(CellPixel(cell, 1, 1), QColor(0, 0, 255));      // outline in the new frame colour
    EXPECT_EQ(CellPixel(cell, 10, 10), QColor(255, 255, 0));  // ground in the new colour
    // A 100 by 50 picture starts at ((134 - 100) / 2, (134 - 50) / 2) = (17, 42) and ends at (116,
    // 91). The frame lies on the picture's own outermost pixels, so the picture shows from (18,
    // 43) on.
    EXPECT_EQ(CellPixel(cell, 17, 42), QColor(0, 0, 255));    // the picture's frame, re-drawn
    EXPECT_EQ(CellPixel(cell, 116, 91), QColor(0, 0, 255));
    EXPECT_EQ(CellPixel(cell, 18, 43), PictureRed());  // the picture itself

    // A blank cell gets no picture frame, wherever it stands in the cache.
    const TBitmap& blank
        = *catalogue.Lists().Cell(Entries(catalogue.Lists().slBitMap).indexOf(QStringLiteral("c.bmp")));
    // Covers the ground inside the ring at 0 and 133 and the outline at 1 and 132. A pixel of the
    // frame colour in here would mean that a frame was drawn around nothing.
    for (int y = 2; y < 132; ++y)
        for (int x = 2; x < 132; ++x)
            ASSERT_EQ(CellPixel(blank, x, y), QColor(255, 255, 0)) << x << "," << y;
}

// An odd margin cannot be halved: the 89 spare columns of a.bmp become 44 at the left and 45 at
// the right, and its 103 spare rows 51 above and 52 below. A search for the frame that rounded the
// other way would miss it by a pixel.
TEST_F(CatalogueFixture, CellsOfOddMarginsComeBackFromTheCacheUnchanged)
{
    // Margins of 89 and 103 pixels, 0 and 49, 49 and 0: the picture sits a
    // pixel nearer the top and the left, and its frame is found there.
    WritePicture(QStringLiteral("a.bmp"), 45, 31, PictureRed());
    WritePicture(QStringLiteral("b.bmp"), 300, 200, PictureGreen());
    WritePicture(QStringLiteral("c.bmp"), 200, 300, PictureBlue());
    ShowFolder();
    std::vector<QImage> built;
    for (int i = 0; i < catalogue.Count(); ++i)
        built.push_back(catalogue.Lists().Cell(i)->ToQImage());
    // Stops the test if the folder was rebuilt, because fresh cells would match and prove nothing
    // about the cache.
    ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
    for (int i = 0; i < catalogue.Count(); ++i)
        EXPECT_EQ(catalogue.Lists().Cell(i)->ToQImage(), built[i]) << catalogue.Lists().slBitMap[i].toStdString();
}

TEST_F(CatalogueFixture, ValidationComparesNamesAndSizesAsSeparateSets)
{
    // The content is no picture, which does not matter here: validation looks at names and size
    // texts. These two files give "2" and "4".
    WriteBytes(QStringLiteral("a.bmp"), QByteArray(2048, 'a'));
    WriteBytes(QStringLiteral("b.bmp"), QByteArray(4096, 'b'));
    ShowFolder();
    EXPECT_TRUE(catalogue.CacheIsCurrent(Folder));

    // The sizes are compared as a set without the names, so 2 and 4 exchanged between the files
    // still match.
    WriteBytes(QStringLiteral("a.bmp"), QByteArray(4096, 'a'));  // sizes swapped
    WriteBytes(QStringLiteral("b.bmp"), QByteArray(2048, 'b'));
    EXPECT_TRUE(catalogue.CacheIsCurrent(Folder));

    WriteBytes(QStringLiteral("b.bmp"), QByteArray(2049, 'b'));  // same size text "2"
    EXPECT_TRUE(catalogue.CacheIsCurrent(Folder));

    // 3000 bytes give "2.93", a text the cache does not hold.
    WriteBytes(QStringLiteral("b.bmp"), QByteArray(3000, 'b'));
    EXPECT_FALSE(catalogue.CacheIsCurrent(Folder));
    // Put back and checked, so that the failure after the renaming comes from the name alone.
    WriteBytes(QStringLiteral("b.bmp"), QByteArray(2048, 'b'));
    ASSERT_TRUE(catalogue.CacheIsCurrent(Folder));

    QFile::rename(Native(Folder + "b.bmp"), Native(Folder + "c.bmp"));
    EXPECT_FALSE(catalogue.CacheIsCurrent(Folder));
    QFile::rename(Native(Folder + "c.bmp"), Native(Folder + "b.bmp"));
    ASSERT_TRUE(catalogue.CacheIsCurrent(Folder));

    // Without a cache folder the answer is a plain false, not an exception.
    QDir(Native(Cache())).removeRecursively();
    EXPECT_FALSE(catalogue.CacheIsCurrent(Folder));
}

TEST_F(CatalogueFixture, DamagedCacheIsRebuilt)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, PictureRed());
    WritePicture(QStringLiteral("b.bmp"), 30, 30, PictureGreen());
    ShowFolder();
    const QByteArray good = ReadBytes(Cache() + CacheFiles::Strip);

    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    // Opening for writing empties the file first, so the given bytes become its whole content.
    const auto write = [&](const QString& list, const QByteArray& bytes) {
        QFile file(Native(Cache() + list));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const Damage damages[] = {
        {"missing width list", [&] { QFile::remove(Native(Cache() + CacheFiles::ImageWidth)); }},
        {"missing strip", [&] { QFile::remove(Native(Cache() + CacheFiles::Strip)); }},
        {"strip one cell wide",
         [&] {
             write(CacheFiles::Strip, ReadBytes(Cache() + CacheFiles::Strip));
             // A readable bitmap of the right height but 134 wide, where two entries need 268.
             QImage narrow(134, 134, QImage::Format_RGB888);
             narrow.fill(Qt::gray);
             narrow.save(Native(Cache() + CacheFiles::Strip), "BMP");
         }},
        {"lists of different counts", [&] { write(CacheFiles::ImageHeight, "30\r\n30\r\n30\r\n"); }},
        {"ticks of different count", [&] { write(CacheFiles::Favorites, "1\r\n"); }},
        {"unreadable strip", [&] { write(CacheFiles::Strip, "BM garbage"); }},
        {"strip pixels zeroed", [&] { write(CacheFiles::Strip, good.left(54) + QByteArray(good.size() - 54, '\0')); }},
        {"second cell zeroed",
         [&] {
             QByteArray strip = good;
             // Bitmap rows are padded to a multiple of 4 bytes. Two cells take 2 * 134 * 3 = 804
             // bytes, which needs no padding, and the second cell starts 402 bytes into each row
             // after the 54-byte header.
             const qsizetype stride = (2 * 134 * 3 + 3) / 4 * 4;
             for (qsizetype row = 0; row < 134; ++row)
                 strip.replace(54 + row * stride + 134 * 3, 134 * 3, QByteArray(134 * 3, '\0'));
             write(CacheFiles::Strip, strip);
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Shows that the rebuild of the round before wrote a cache that validates, so the damages
        // do not add up.
        ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
        damage.apply();
        EXPECT_FALSE(catalogue.CacheIsCurrent(Folder));
        view.ClearRows();
        catalogue.ClearCatalogue();
        // Called directly, without the validation in front. A refused load must leave no
        // half-filled lists behind, hence the counts of 0 below.
        EXPECT_FALSE(catalogue.LoadCatalogue(Cache()));
        EXPECT_EQ(catalogue.Count(), 0);
        EXPECT_EQ(catalogue.Lists().slImageWidth.Count(), 0);
        EXPECT_EQ(ShowFolder(), FolderShow::Building);
        EXPECT_EQ(view.rowTexts(), (QStringList{"a.bmp", "b.bmp"}));
        EXPECT_EQ(ReadBytes(Cache() + CacheFiles::Strip).size(), good.size());
    }
}

TEST_F(CatalogueFixture, CachedCellsAreTakenOnlyWhereTheEntryIsCurrentAndWhole)
{
    // The names in found stand in alphabetical order, the order of the queries below, so the two
    // lists can be compared as they are.
    struct Change {
        const char* what;
        std::function<void()> apply;
        QStringList found;  // the names whose cells come from the cache
    };
    const auto write = [&](const QString& file, const QByteArray& bytes) {
        QFile out(Native(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    // Column of a cell in the strip, wiped.
    const auto wipeCell = [&](const QString& name) {
        QByteArray strip = ReadBytes(Cache() + CacheFiles::Strip);
        // The strip follows the cached names, so the cell's column comes from the name's place in
        // that list and not from the alphabet.
        const qsizetype cell = CacheLines(CacheFiles::BitMap).indexOf(name);
        // Three cells take 1206 bytes a row, and (1206 + 3) / 4 * 4 in whole numbers gives 1208.
        // With 1206 the wiping would drift by two bytes a row into the neighbouring cells.
        const qsizetype stride = (3 * 134 * 3 + 3) / 4 * 4;
        for (qsizetype row = 0; row < 134; ++row)
            strip.replace(54 + row * stride + cell * 134 * 3, 134 * 3, QByteArray(134 * 3, '\0'));
        write(Cache() + CacheFiles::Strip, strip);
    };
    const Change changes[] = {
        {"nothing", [] {}, {"a.bmp", "b.bmp", "c.bmp"}},
        {"b written anew at another size",
         [&] { WritePicture(QStringLiteral("b.bmp"), 70, 70, PictureBlue()); },
         {"a.bmp", "c.bmp"}},
        {"b's date moved",
         [&] {
             QFile file(Native(Folder + "b.bmp"));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Name and size stay as they were, so it is the moved date alone that makes the
             // cached cell of b.bmp outdated.
             ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(3600),
                                          QFileDevice::FileModificationTime));
         },
         {"a.bmp", "c.bmp"}},
        {"b gone", [&] { QFile::remove(Native(Folder + "b.bmp")); }, {"a.bmp", "c.bmp"}},
        {"c's cell wiped", [&] { wipeCell(QStringLiteral("c.bmp")); }, {"a.bmp", "b.bmp"}},
        {"strip one cell wide",
         [&] {
             QImage narrow(134, 134, QImage::Format_RGB888);
             narrow.fill(Qt::white);
             narrow.save(Native(Cache() + CacheFiles::Strip), "BMP");
         },
         {}},
        {"lists of different counts", [&] { write(Cache() + CacheFiles::ImageHeight, "30\r\n"); }, {}},
        {"no strip", [&] { QFile::remove(Native(Cache() + CacheFiles::Strip)); }, {}},
        {"no cache", [&] { QDir(Native(Cache())).removeRecursively(); }, {}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Each change starts from a new build, since some of them delete pictures or ruin the
        // strip for good.
        QDir(Native(Cache())).removeRecursively();
        WritePicture(QStringLiteral("a.bmp"), 100, 50, PictureRed());
        WritePicture(QStringLiteral("b.bmp"), 60, 60, PictureGreen());
        WritePicture(QStringLiteral("c.bmp"), 40, 30, PictureBlue());
        ASSERT_EQ(ShowFolder(), FolderShow::Building);
        std::map<QString, QImage> built;
        for (int i = 0; i < catalogue.Count(); ++i)
            built[catalogue.Lists().slBitMap[i]] = catalogue.Lists().Cell(i)->ToQImage();
        const QString cacheFolder = Cache();
        change.apply();

        // d.bmp has no file and no cache entry; asking for it checks that an unknown name gives no
        // cell instead of a wrong one.
        CachedCells cells(cacheFolder, {"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
        QStringList found;
        for (const QString name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) {
            const std::optional<ReadyCell> cell = cells.Find(Folder + name);
            if (!cell)
                continue;
            found << name;
            // The cell as built, and the picture's size texts.
            EXPECT_EQ(cell->cell.ToQImage(), built[name]) << name.toStdString();
            // The size texts must be those of the picture in the folder, such as 100 by 50, not
            // those of the 134 by 134 cell.
            const QImage picture(Native(Folder + name), "BMP");
            EXPECT_EQ(cell->width, QString::number(picture.width()));
            EXPECT_EQ(cell->height, QString::number(picture.height()));
        }
        EXPECT_EQ(found, change.found);
        // Asked for two names only, in another order: their cells alone.
        CachedCells two(cacheFolder, {"c.bmp", "a.bmp"});
        // Queried in an order other than the one they were asked for in, so a reader that counted
        // instead of matching names would hand out the wrong cell.
        for (const QString name : {"a.bmp", "c.bmp"}) {
            const std::optional<ReadyCell> cell = two.Find(Folder + name);
            EXPECT_EQ(bool(cell), change.found.contains(name)) << name.toStdString();
            if (cell) {
                EXPECT_EQ(cell->cell.ToQImage(), built[name]) << name.toStdString();
            }
        }
        // b.bmp was not among the names given to the constructor, so it gives nothing even where
        // the cache holds a good cell for it.
        EXPECT_FALSE(two.Find(Folder + "b.bmp"));
    }
}

TEST_F(CatalogueFixture, InterruptedSaveLeavesNoCacheThatValidates)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, PictureRed());
    ShowFolder();
    ASSERT_TRUE(catalogue.CacheIsCurrent(Folder));
    // The strip cannot be written: a folder stands in its place.
    QFile::remove(Native(Cache() + CacheFiles::Strip));
    QDir(Native(Cache())).mkdir(CacheFiles::Strip);
    EXPECT_THROW(catalogue.SaveCatalogue(Cache()), Exception);
    // The list of names is gone although the save failed at the strip. Without that list no cache
    // validates, so lists and strip of different saves cannot be taken for a matching set.
    EXPECT_FALSE(QFileInfo::exists(Native(Cache() + CacheFiles::BitMap)));
    EXPECT_FALSE(catalogue.CacheIsCurrent(Folder));
}

TEST_F(CatalogueFixture, OldCacheWithoutTicksAndCommentsGainsThem)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, PictureRed());
    WritePicture(QStringLiteral("b.bmp"), 30, 30, PictureGreen());
    ShowFolder();
    QFile::remove(Native(Cache() + CacheFiles::Favorites));
    QFile::remove(Native(Cache() + CacheFiles::Comment));

    // Missing tick and comment lists do not make a cache invalid, unlike a tick list of the wrong
    // length. They are filled with one default per entry.
    EXPECT_EQ(ShowFolder(), FolderShow::FromCache);
    EXPECT_EQ(catalogue.Lists().slFavorites.Count(), 2);
    EXPECT_EQ(catalogue.Lists().slFavorites[0], QStringLiteral("0"));
    EXPECT_EQ(catalogue.Lists().slComment[1], QString());
    // The defaults are written to disk on loading, one line per entry: "0" for the tick and an
    // empty line for the comment.
    EXPECT_EQ(ReadBytes(Cache() + CacheFiles::Favorites), QByteArray("0\r\n0\r\n"));
    EXPECT_EQ(ReadBytes(Cache() + CacheFiles::Comment), QByteArray("\r\n\r\n"));
}

TEST_F(CatalogueFixture, RebuildAndRefreshKeepTicksAndCommentsOfTheNamesStillThere)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, PictureRed());
    WritePicture(QStringLiteral("b.bmp"), 30, 30, PictureGreen());
    ShowFolder();
    FolderCatalogue& lists = catalogue.Lists();
    const int a = Entries(lists.slBitMap).indexOf(QStringLiteral("a.bmp"));
    const int b = Entries(lists.slBitMap).indexOf(QStringLiteral("b.bmp"));
    lists.slFavorites.SetString(a, QStringLiteral("1"));
    lists.slComment.SetString(b, QStringLiteral("beach, 2008"));
    // The next visit reads the marks from disk, so they have to be saved before the folder is
    // shown again.
    catalogue.SaveCatalogue(Cache());

    WritePicture(QStringLiteral("c.bmp"), 30, 30, PictureBlue());  // a new file: validation fails
    EXPECT_EQ(ShowFolder(), FolderShow::Building);
    ASSERT_EQ(view.rowTexts(), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    const auto commentOf = [&](const char* name) {
        return catalogue.Lists().slComment[Entries(catalogue.Lists().slBitMap).indexOf(name)];
    };
    // Fetched again after the rebuild, along with the indexes, because c.bmp may have changed the
    // places of the other entries.
    FolderCatalogue& rebuilt = catalogue.Lists();
    EXPECT_EQ(rebuilt.slFavorites[Entries(rebuilt.slBitMap).indexOf("a.bmp")], QStringLiteral("1"));
    EXPECT_EQ(commentOf("b.bmp"), QStringLiteral("beach, 2008"));
    EXPECT_EQ(rebuilt.slFavorites[Entries(rebuilt.slBitMap).indexOf("c.bmp")], QStringLiteral("0"));
    EXPECT_EQ(commentOf("c.bmp"), QString());
    EXPECT_TRUE(CacheLines(CacheFiles::Favorites).contains(QStringLiteral("1")));

    // Refresh: b.bmp gone takes its comment along; a new d.bmp starts unmarked.
    catalogue.Lists().slComment.SetString(Entries(catalogue.Lists().slBitMap).indexOf("c.bmp"),
                                          QStringLiteral("harbour"));
    // The comment on c.bmp set above has not been saved: the refresh has to carry over marks from
    // memory too, not just from the cache files.
    ASSERT_TRUE(QFile::remove(Native(Folder + QStringLiteral("b.bmp"))));
    WritePicture(QStringLiteral("d.bmp"), 30, 30, PictureRed());
    // A row has to be selected for the refresh to act, and the build has to be finished before
    // rows and cache files are compared.
    const auto refresh = [&] {
        view.rows[0].selected = true;
        catalogue.RefreshButtonClick();
        FinishBuild();
    };
    // The cache keeps the folder's listing order: its marks read by name.
    const auto cached = [&](const QString& list) {
        std::map<QString, QString> byName;
        const QStringList names = CacheLines(CacheFiles::BitMap);
        const QStringList values = CacheLines(list);
        // Stops at the shorter list, so a list with missing lines gives a smaller map and a failed
        // comparison instead of a read past the end.
        for (int i = 0; i < names.size() && i < values.size(); ++i)
            byName[names[i]] = values[i];
        return byName;
    };
    using Marks = std::map<QString, QString>;
    refresh();
    ASSERT_EQ(view.rowTexts(), (QStringList{"a.bmp", "c.bmp", "d.bmp"}));
    EXPECT_EQ(cached(CacheFiles::Favorites), (Marks{{"a.bmp", "1"}, {"c.bmp", "0"}, {"d.bmp", "0"}}));
    EXPECT_EQ(cached(CacheFiles::Comment), (Marks{{"a.bmp", ""}, {"c.bmp", "harbour"}, {"d.bmp", ""}}));
    // b.bmp back under its old name is a new file.
    WritePicture(QStringLiteral("b.bmp"), 30, 30, PictureGreen());
    refresh();
    ASSERT_EQ(view.rowTexts(), (QStringList{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
    // The entry for b.bmp was dropped by the refresh before, and its old comment with it, so the
    // returning name starts with 0 and no comment.
    EXPECT_EQ(cached(CacheFiles::Favorites), (Marks{{"a.bmp", "1"}, {"b.bmp", "0"}, {"c.bmp", "0"}, {"d.bmp", "0"}}));
    EXPECT_EQ(cached(CacheFiles::Comment), (Marks{{"a.bmp", ""}, {"b.bmp", ""}, {"c.bmp", "harbour"}, {"d.bmp", ""}}));
}

TEST_F(CatalogueFixture, RemovingEveryEntryLeavesAnEmptyCacheThatValidates)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, PictureRed());
    WritePicture(QStringLiteral("b.bmp"), 30, 30, PictureGreen());
    ShowFolder();
    view.select({0, 1});
    // The files go as well, so that the folder is truly empty and agrees with the empty cache
    // checked at the end.
    QFile::remove(Native(Folder + "a.bmp"));
    QFile::remove(Native(Folder + "b.bmp"));

    EXPECT_TRUE(catalogue.RemoveSelectedEntries(Cache()));
    EXPECT_EQ(catalogue.Count(), 0);
    EXPECT_TRUE(view.rows.empty());
    EXPECT_FALSE(view.listVisible);
    EXPECT_EQ(view.caption(CatalogueCaption::Panel2), QStringLiteral("No supported files in the selected folder"));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel2), QString());
    // An empty list is a file of no bytes, not a missing file; a missing width list would make the
    // cache invalid.
    for (const QString& list : {CacheFiles::BitMap, CacheFiles::FileSize, CacheFiles::ImageWidth, CacheFiles::Comment})
        EXPECT_EQ(ReadBytes(Cache() + list), QByteArray()) << list.toStdString();
    // With no cells, the strip is the 54-byte header and nothing more.
    const QByteArray strip = ReadBytes(Cache() + CacheFiles::Strip);
    ASSERT_EQ(strip.size(), 54);
    EXPECT_EQ(strip.mid(18, 4), QByteArray(4, '\0'));  // width 0
    EXPECT_EQ(quint8(strip[22]), 134);                 // height 134

    // An empty cache is a valid answer for an empty folder, so the visit reports that there are no
    // files and does not build again.
    EXPECT_TRUE(catalogue.CacheIsCurrent(Folder));
    EXPECT_EQ(ShowFolder(), FolderShow::NoFiles);
}

TEST_F(CatalogueFixture, RemoveSelectedKeepsTheFocusedPlace)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        WritePicture(QLatin1String(name), 20, 20, PictureRed());
    ShowFolder();
    // The first show selects row 0, which would otherwise be removed along with rows 1 and 3.
    view.rows[0].selected = false;
    view.select({1, 3});
    view.itemIndex = 3;
    ASSERT_TRUE(catalogue.RemoveSelectedEntries(Cache()));
    EXPECT_EQ(view.rowTexts(), (QStringList{"a.bmp", "c.bmp"}));
    // The focus was on row 3, and of four rows two remain, so it moves to the last one, index 1,
    // and that row is selected.
    EXPECT_EQ(view.itemIndex, 1);
    EXPECT_EQ(view.selectedRows(), std::vector<int>{1});
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel2), QStringLiteral("  2 image file(s)"));
    EXPECT_EQ(CacheLines(CacheFiles::BitMap).size(), 2);
    // Rows and lists must lose the same entries, or a click on a row would act on another file.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(catalogue.Lists().slBitMap[i], view.rows[i].text);
}

TEST_F(CatalogueFixture, AddAndDeleteEntries)
{
    WritePicture(QStringLiteral("b.bmp"), 30, 30, PictureGreen());
    ShowFolder();

    // The result is true for a missing file as well, so it does not tell whether an entry was
    // made; the counts do.
    EXPECT_TRUE(catalogue.AddCatalogueEntry(Folder + "missing.bmp"));
    EXPECT_EQ(catalogue.Count(), 1);
    EXPECT_EQ(catalogue.Lists().slImageWidth.Count(), 1);

    WritePicture(QStringLiteral("a.bmp"), 50, 40, PictureRed());
    EXPECT_TRUE(catalogue.AddCatalogueEntry(Folder + "a.bmp"));
    EXPECT_EQ(view.rowTexts(), (QStringList{"b.bmp", "a.bmp"}));  // last; the caller sorts
    EXPECT_EQ(catalogue.Lists().slImageWidth[1], QStringLiteral("50"));
    // Adding writes the cache itself, which is why the files already hold the new entry without a
    // save here.
    EXPECT_EQ(CacheLines(CacheFiles::BitMap), (QStringList{"b.bmp", "a.bmp"}));
    EXPECT_TRUE(catalogue.CacheIsCurrent(Folder));

    view.itemIndex = 0;
    EXPECT_TRUE(catalogue.DeleteCurrentEntry());
    EXPECT_EQ(view.rowTexts(), QStringList{"a.bmp"});
    EXPECT_EQ(catalogue.Lists().slFileDateTime.Count(), 1);
    // The deletion has to take b.bmp out of every list. The height 40 of a.bmp moving up to index
    // 0 shows that the lists are still in step.
    EXPECT_EQ(catalogue.Lists().slImageHeight[0], QStringLiteral("40"));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel2), QStringLiteral("  1 image file(s)"));
}

TEST_F(CatalogueFixture, AFileOfAnotherFolderNeverEntersTheShownFoldersCache)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, PictureRed());
    WritePicture(QStringLiteral("b.bmp"), 20, 20, PictureGreen());
    ShowFolder();
    QDir(temp.path()).mkpath(QStringLiteral("other"));
    const QString other = QStringLiteral("T:\\other\\");
    // Same name and same bytes as the shown entry, so the folder in the path is all that sets this
    // file apart.
    QFile::copy(Native(Folder + "a.bmp"), Native(other + "a.bmp"));
    QFile::copy(Native(Folder + "b.bmp"), Native(other + "x.bmp"));
    // Taken before the refused calls, so the comparison below shows that they did not write to the
    // cache.
    const QByteArray names = ReadBytes(Cache() + CacheFiles::BitMap);
    const QByteArray strip = ReadBytes(Cache() + CacheFiles::Strip);

    // Renewing: the focused entry's own name in another folder, another
    // folder's file, and another entry's file of this folder.
    view.itemIndex = 0;
    for (const QString& path : {other + "a.bmp", other + "x.bmp", Folder + "b.bmp"})
        EXPECT_FALSE(catalogue.RenewCurrentEntry(path)) << path.toStdString();
    EXPECT_TRUE(catalogue.AddCatalogueEntry(other + "x.bmp"));  // nothing to enter
    EXPECT_EQ(view.rowTexts(), (QStringList{"a.bmp", "b.bmp"}));
    ExpectAligned();
    EXPECT_EQ(ReadBytes(Cache() + CacheFiles::BitMap), names);
    EXPECT_EQ(ReadBytes(Cache() + CacheFiles::Strip), strip);

    // The focused entry's own file is renewed, at the end.
    EXPECT_TRUE(catalogue.RenewCurrentEntry(Folder + "a.bmp"));
    // Renewing takes the entry out and adds it again at the end, so its index changes: a.bmp goes
    // from 0 to 1.
    EXPECT_EQ(view.rowTexts(), (QStringList{"b.bmp", "a.bmp"}));
    EXPECT_EQ(CacheLines(CacheFiles::BitMap), (QStringList{"b.bmp", "a.bmp"}));
}

TEST_F(CatalogueFixture, EntriesWrittenIntoAnotherFoldersCache)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, PictureRed());
    ShowFolder();

    // The other folder has a cache written before ticks and comments existed.
    const QString other = QStringLiteral("T:\\other");
    QDir(temp.path()).mkpath(QStringLiteral("other"));
    const QString otherCache = catalogue.CacheFolderOf(other);
    QDir().mkpath(Native(otherCache));
    QImage otherPicture(10, 10, QImage::Format_RGB32);
    otherPicture.fill(PictureBlue());
    otherPicture.save(Native(other + "\\old.bmp"), "BMP");
    {
        // A second catalogue builds the other folder's cache on the same view. Its scope ends
        // before the first catalogue shows its own folder again, so the two do not use the view at
        // the same time.
        ShownFolder secondFolder(view);
        Catalogue& second = secondFolder.Cat;
        // Both catalogues need the same cache root, or the first would look for the other folder's
        // cache in the wrong place.
        second.ThumbCacheFolder = catalogue.ThumbCacheFolder;
        secondFolder.SetCurrentFolder(other + "\\");
        second.FillCatalogueFromFolder(other);
        second.ThumbLoadIndex = 0;
        view.timer1 = true;
        // Stands in for the timer: each call carries the build on, and the build ends by switching
        // the timer off.
        while (view.timer1)
            second.Timer1Timer();
    }
    QFile::remove(Native(otherCache + CacheFiles::Favorites));
    QFile::remove(Native(otherCache + CacheFiles::Comment));
    ShowFolder();
    // Set after ShowFolder, since that call reads the lists anew. The merge below has to take
    // these marks along with the cell.
    catalogue.Lists().slFavorites.SetString(0, QStringLiteral("1"));
    catalogue.Lists().slComment.SetString(0, QStringLiteral("kept"));

    QFile::copy(Native(Folder + "a.bmp"), Native(other + "\\copy.bmp"));
    // The 0 is the index of the shown entry a.bmp: the new line under copy.bmp gets its cell,
    // dimensions, tick and comment.
    ASSERT_TRUE(catalogue.MergeIntoFolderCache(other + "\\", QStringLiteral("copy.bmp"), 0));
    TBitmap picture(300, 150);
    picture.Canvas().Brush.Color = RGB(0, 200, 0);
    picture.Canvas().FillRect(Rect(0, 0, 300, 150));
    picture.SaveToFile(other + "\\new.bmp");
    catalogue.AddEntryToFolderCache(other, QStringLiteral("new.bmp"), picture);
    // The longer side is brought to 128: 300 by 150 scales by 128 / 300, which makes the height
    // 64. A caller that needs the full picture afterwards has to keep its own copy.
    EXPECT_EQ(picture.Width(), 128);  // the caller's bitmap was fitted in place
    EXPECT_EQ(picture.Height(), 64);

    const auto lines = [&](const QString& list) {
        QStringList l = QString::fromUtf8(ReadBytes(otherCache + list)).split("\r\n");
        // Each line ends in a line break, so the split leaves one empty piece after the last line,
        // which is no entry.
        l.removeLast();
        return l;
    };
    EXPECT_EQ(lines(CacheFiles::BitMap), (QStringList{"old.bmp", "copy.bmp", "new.bmp"}));
    // The old entry had no tick list any more and gets 0, so the 1 of copy.bmp lands on the second
    // line and not on the first.
    EXPECT_EQ(lines(CacheFiles::Favorites), (QStringList{"0", "1", "0"}));
    EXPECT_EQ(lines(CacheFiles::Comment), (QStringList{"", "kept", ""}));
    // The last width is the 300 of the full picture, although the bitmap had been shrunk to 128
    // for its cell.
    EXPECT_EQ(lines(CacheFiles::ImageWidth), (QStringList{"10", "30", "300"}));
    EXPECT_EQ(lines(CacheFiles::ImageHeight), (QStringList{"10", "30", "150"}));
    EXPECT_EQ(lines(CacheFiles::FileSize)[2], FileSizeText(QFileInfo(Native(other + "\\new.bmp")).size()));

    const QImage strip(Native(otherCache + CacheFiles::Strip), "BMP");
    ASSERT_EQ(strip.width(), 3 * 134);
    EXPECT_EQ(strip.pixelColor(67, 67), QColor(PictureBlue()));       // old cell kept
    EXPECT_EQ(strip.pixelColor(134 + 67, 67), QColor(PictureRed()));  // the shown entry's cell
    // A 128 by 64 picture is centred at ((134 - 128) / 2, (134 - 64) / 2) = (3, 35), in a third
    // cell that begins at column 268.
    EXPECT_EQ(strip.pixelColor(268 + 3, 35), QColor(Qt::black));      // new cell: frame at (3, 35)
    EXPECT_EQ(strip.pixelColor(268 + 67, 67), QColor(0, 200, 0));

    // The shown folder's own marks are untouched.
    EXPECT_EQ(catalogue.Lists().slFavorites[0], QStringLiteral("1"));
    EXPECT_TRUE(catalogue.CacheIsCurrent(other));
}

TEST_F(CatalogueFixture, DeletingTreesNeverFollowsLinks)
{
    const QString root = temp.path();
    QDir(root).mkpath(QStringLiteral("tree/2008.05 Trip/inner"));
    QDir(root).mkpath(QStringLiteral("outside"));
    QFile outside(root + "/outside/keep.txt");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    QFile readOnly(root + "/tree/2008.05 Trip/inner/ro.jpg");
    ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
    readOnly.close();
    // A read-only file deep in the tree must not stop the deletion and leave part of the tree
    // behind.
    readOnly.setPermissions(QFileDevice::ReadOwner);
    // One link leads to a folder outside the tree and one to nothing. Both have to be removed as
    // links: following the first would delete keep.txt, and skipping the second would leave the
    // tree standing.
    ASSERT_TRUE(QFile::link(root + "/outside", root + "/tree/link"));
    ASSERT_TRUE(QFile::link(root + "/gone", root + "/tree/dangling"));

    EXPECT_TRUE(catalogue.DeleteCacheFolder(QStringLiteral("T:\\tree\\")));
    EXPECT_FALSE(QFileInfo::exists(root + "/tree"));
    EXPECT_TRUE(QFileInfo::exists(root + "/outside/keep.txt"));
    EXPECT_TRUE(view.messages.isEmpty());

    // The second function gets the same trap one level deeper, below a folder with a dot in its
    // name, and a path without the closing backslash.
    QDir(root).mkpath(QStringLiteral("tree2/a.b/c"));
    ASSERT_TRUE(QFile::link(root + "/outside", root + "/tree2/a.b/link"));
    DeleteFolderTree(QStringLiteral("T:\\tree2"));
    EXPECT_FALSE(QFileInfo::exists(root + "/tree2"));
    EXPECT_TRUE(QFileInfo::exists(root + "/outside/keep.txt"));
}

TEST_F(CatalogueFixture, RefreshWithoutSelectionDoesNothingAndOfAnEmptiedFolderDeletesItsCache)
{
    WritePicture(QStringLiteral("a.bmp"), 30, 30, PictureRed());
    ShowFolder();
    // The first show selects row 0, so it is cleared to reach the case without a selection.
    view.rows[0].selected = false;
    catalogue.RefreshButtonClick();
    EXPECT_EQ(view.rowTexts(), QStringList{"a.bmp"});
    EXPECT_FALSE(view.timer1);

    view.rows[0].selected = true;
    QFile::remove(Native(Folder + "a.bmp"));
    catalogue.RefreshButtonClick();
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(catalogue.Count(), 0);
    // An emptied folder loses its whole cache folder on a refresh, while removing the entries one
    // by one keeps an empty cache.
    EXPECT_FALSE(QFileInfo::exists(Native(Cache())));
    EXPECT_FALSE(view.timer1);
}

TEST_F(CatalogueFixture, CommandLineFileIsSelectedAfterABuildElseRowZero)
{
    WritePicture(QStringLiteral("a.bmp"), 20, 20, PictureRed());
    WritePicture(QStringLiteral("b.bmp"), 20, 20, PictureRed());
    WritePicture(QStringLiteral("c.bmp"), 20, 20, PictureRed());
    catalogue.OpenFileRequest = true;
    // Written in upper case while the file is b.bmp, so the match has to ignore case.
    catalogue.CommandLineFile = Folder + "B.BMP";
    ShowFolder();
    EXPECT_EQ(view.itemIndex, 1);
    EXPECT_EQ(view.selectedRows(), std::vector<int>{1});
    // The request is used up by the first show; otherwise later visits would jump to the same file
    // again.
    EXPECT_FALSE(catalogue.OpenFileRequest);
    // The focus must already be on the row when the click is reported, because whoever handles the
    // click sees the focused row.
    EXPECT_EQ(view.focusedAtClick, 1);

    catalogue.OpenFileRequest = true;
    // A file that is not in the folder must not leave the list without a selection, so row 0 is
    // taken.
    catalogue.CommandLineFile = Folder + "gone.bmp";
    EXPECT_EQ(ShowFolder(), FolderShow::FromCache);
    EXPECT_EQ(view.itemIndex, 0);
    EXPECT_EQ(view.selectedRows(), std::vector<int>{0});
}
