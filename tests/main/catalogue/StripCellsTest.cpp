// A folder shown from its cache keeps its cells in the strip file until they
// are asked for: the cells equal those read whole, sorts give the same order,
// a save writes the same strip, and a strip changed by another process while
// shown is never shown as another file's cell.

#include "main/catalogue/StripCells.h"
#include "CatalogueFixture.h"
#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Colours other than those the cache was written in, so that every cell read
// is re-framed into something else.
const ThumbColours Other{RGB(200, 30, 30), RGB(240, 240, 220)};

bool SameCell(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) {
        ADD_FAILURE() << a.Width() << " x " << a.Height() << " against " << b.Width() << " x " << b.Height();
        return false;
    }
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), size_t(a.Width()) * 3) != 0) {
            ADD_FAILURE() << "row " << y << " differs";
            return false;
        }
    return true;
}

class StripCellsTest : public CatalogueFixture {
protected:
    // A cache of count entries (files "p000.png" ...) whose cells show a
    // picture of its own colour and size each, crossed by a line of another
    // colour when lines is set, written in the fixture's colours.
    void MakeCache(int count, bool lines = true)
    {
        for (int i = 0; i < count; ++i)
            WriteBytes(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')), QByteArray(100 + i, 'x'));
        catalogue.FillCatalogueFromFolder(Folder);
        FolderCatalogue& lists = catalogue.Lists();
        for (int i = 0; i < lists.Count(); ++i) {
            auto cell = std::make_shared<TBitmap>();
            MakeBlankCell(*cell, catalogue.Colours);
            TBitmap picture(40 + i % 89, 128 - i % 60);
            picture.Canvas().Brush.Color = RGB(i * 37 % 256, i * 91 % 256, i * 53 % 256);
            picture.Canvas().FillRect(Rect(0, 0, picture.Width(), picture.Height()));
            if (lines) {
                picture.Canvas().Pen.Color = RGB(255 - i % 256, 0, i % 256);
                picture.Canvas().MoveTo(0, i % picture.Height());
                picture.Canvas().LineTo(picture.Width(), picture.Height() - 1);
            }
            DrawFramedCentred(*cell, picture, catalogue.Colours);
            lists.slBitMap.SetObject(i, cell);
            lists.slImageWidth.Add(IntToStr(picture.Width()));
            lists.slImageHeight.Add(IntToStr(picture.Height()));
        }
        ForceDirectories(Cache());
        catalogue.SaveCatalogue(Cache());
    }

    // The cells as a load that reads the strip whole makes them: every row
    // read, each cell re-framed in the colours given.
    std::vector<TBitmap> CellsReadWhole(int count, const ThumbColours& colours) const
    {
        std::vector<TBitmap> cells(size_t(count), TBitmap(ThumbCellSize, ThumbCellSize, pf24bit));
        ThumbStripReader strip(Cache() + CacheFiles::Strip);
        std::vector<uint8_t> row(size_t(strip.Width()) * 3);
        for (int y = 0; y < ThumbCellSize; ++y) {
            strip.ReadRow(y, row.data());
            for (int i = 0; i < count; ++i)
                std::memcpy(cells[size_t(i)].ScanLine(y), row.data() + size_t(i) * ThumbCellSize * 3,
                            ThumbCellSize * 3);
        }
        for (TBitmap& cell : cells)
            ReframeCell(cell, colours);
        return cells;
    }

    // The entry of the name's cell as the catalogue gives it now.
    const TBitmap& CellNamed(const QString& name)
    {
        const FolderCatalogue& lists = catalogue.Lists();
        for (int i = 0; i < lists.Count(); ++i)
            if (lists.slBitMap[i] == name)
                return *lists.Cell(i);
        ADD_FAILURE() << "no entry " << name.toStdString();
        static const TBitmap none;
        return none;
    }

    QString StripNative() const { return Native(Cache() + CacheFiles::Strip); }
};

TEST_F(StripCellsTest, CellsEqualThoseReadWholeAlsoWhenAskedForAgainAfterOthers)
{
    // More entries than are kept in memory, and an odd count so the rows have padding.
    constexpr int Count = StripCells::Kept + 45;
    MakeCache(Count);
    catalogue.Colours = Other;
    ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
    const std::vector<TBitmap> whole = CellsReadWhole(Count, Other);
    TStringList names;
    CacheFiles::LoadList(Cache() + CacheFiles::BitMap, names);
    // Twice over: the second pass asks again for cells given back since.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < Count; ++i)
            ASSERT_TRUE(SameCell(CellNamed(names[i]), whole[size_t(i)])) << "cell " << i << " pass " << pass;
    // A cell handed out stays as it is while fewer than Kept others are asked for.
    const TBitmap* first = catalogue.Lists().Cell(0);
    const TBitmap copy = *first;
    for (int i = 1; i < StripCells::Kept; ++i)
        catalogue.Lists().Cell(i);
    EXPECT_TRUE(SameCell(*first, copy));
}

TEST_F(StripCellsTest, SavedStripEqualsTheOneWrittenFromCellsHeldWhole)
{
    constexpr int Count = 67;
    MakeCache(Count);
    catalogue.Colours = Other;
    ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
    // The expected file: the cells read whole, in the catalogue's order, written as a strip.
    const std::vector<TBitmap> whole = CellsReadWhole(Count, Other);
    std::vector<const TBitmap*> cells;
    TStringList names;
    CacheFiles::LoadList(Cache() + CacheFiles::BitMap, names);
    for (int i = 0; i < catalogue.Count(); ++i)
        for (int k = 0; k < names.Count(); ++k)
            if (names[k] == catalogue.Lists().slBitMap[i])
                cells.push_back(&whole[size_t(k)]);
    ASSERT_EQ(int(cells.size()), Count);
    WriteThumbStrip(QStringLiteral("T:\\expected.bmp"), Count,
                    [&](int y, uint8_t* row) { FillStripRow(row, cells.data(), cells.size(), y); });

    for (FakeView::Row& row : view.rows)
        row.selected = false;
    view.select({3});
    ASSERT_TRUE(catalogue.TickSelected(true));
    EXPECT_EQ(ReadBytes(Cache() + CacheFiles::Strip), ReadBytes(QStringLiteral("T:\\expected.bmp")));
    // The folder shown again takes the saved cells.
    ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
    EXPECT_EQ(CacheLines(CacheFiles::Favorites).count(QStringLiteral("1")), 1);
}

TEST_F(StripCellsTest, SortsByColourAndSimilarityAsWithCellsHeldWhole)
{
    constexpr int Count = 60;
    // Cells of one colour each: the colour keys, taken at random points, do not depend on the points.
    MakeCache(Count, false);
    ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
    // The same entries with their cells held in memory, as a build leaves them.
    FakeView heldView;
    Catalogue held(heldView);
    held.Colours = catalogue.Colours;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const FolderCatalogue& lists = catalogue.Lists();
        FolderCatalogue& to = held.Lists();
        to.slBitMap.AddObject(lists.slBitMap[i], std::make_shared<TBitmap>(*lists.Cell(i)));
        for (auto list : {&FolderCatalogue::slFileSize, &FolderCatalogue::slImageWidth, &FolderCatalogue::slImageHeight,
                          &FolderCatalogue::slFileDateTime, &FolderCatalogue::slFavorites, &FolderCatalogue::slComment})
            (to.*list).Add((lists.*list)[i]);
        heldView.AddRow(lists.slBitMap[i]);
    }
    const QStringList before = view.rowTexts();
    catalogue.ColourSortCommand(ColourChannel::Luminosity, SortDirection::Ascending);
    held.ColourSortCommand(ColourChannel::Luminosity, SortDirection::Ascending);
    ASSERT_EQ(view.rowTexts(), heldView.rowTexts());
    ASSERT_NE(view.rowTexts(), before);
    catalogue.SortBySimilarity(20000);
    held.SortBySimilarity(20000);
    EXPECT_EQ(view.rowTexts(), heldView.rowTexts());
}

// What another process does to the strip while the folder is shown.
enum class Change { Truncated, RewrittenInPlace, Deleted, Replaced };

class StripChangedTest : public StripCellsTest, public ::testing::WithParamInterface<Change> {};

const char* const ChangeNames[] = {"Truncated", "RewrittenInPlace", "Deleted", "Replaced"};

std::string ChangeName(const ::testing::TestParamInfo<Change>& info) { return ChangeNames[int(info.param)]; }

// GoogleTest would print the change as its bytes.
void PrintTo(Change change, std::ostream* out) { *out << ChangeNames[int(change)]; }

TEST_P(StripChangedTest, NoCellOfAnotherFileIsShownAndADamagedStripIsBuiltAgain)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    for (int i = 0; i < 5; ++i)
        WritePicture(QStringLiteral("c%1.bmp").arg(i), 60, 40, colours[i]);
    ASSERT_EQ(ShowFolder(), FolderShow::Building);
    ASSERT_EQ(ShowFolder(), FolderShow::FromCache);
    const auto centre = [&](const QString& name) { return CellPixel(CellNamed(name), 67, 67); };
    EXPECT_EQ(centre(QStringLiteral("c0.bmp")), QColor(Qt::red));  // read before the change

    // The coarse clock of the file times moves on, as it does between two writes by people.
    QThread::msleep(30);
    const QByteArray strip = ReadBytes(Cache() + CacheFiles::Strip);
    const QByteArray native = QFile::encodeName(StripNative());
    switch (GetParam()) {
    case Change::Truncated: ASSERT_EQ(::truncate(native.constData(), strip.size() / 2), 0); break;
    case Change::RewrittenInPlace: {
        // The same size and whole-looking cells, each moved one place on: only the file's time tells.
        QByteArray moved = strip;
        constexpr int cellBytes = ThumbCellSize * 3;
        const int stride = (5 * cellBytes + 3) & ~3;
        for (int y = 0; y < ThumbCellSize; ++y) {
            char* row = moved.data() + 54 + y * stride;
            std::memmove(row + cellBytes, strip.constData() + 54 + y * stride, 4 * cellBytes);
            std::memcpy(row, strip.constData() + 54 + y * stride + 4 * cellBytes, cellBytes);
        }
        const int fd = ::open(native.constData(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, moved.constData(), size_t(moved.size()), 0), moved.size());
        ::close(fd);
        break;
    }
    case Change::Deleted: ASSERT_TRUE(QDir(Native(Cache())).removeRecursively()); break;
    case Change::Replaced: {
        QFile other(StripNative() + QStringLiteral(".new"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(QByteArray(strip.size(), '\0'));
        other.close();
        ASSERT_EQ(::rename(QFile::encodeName(other.fileName()).constData(), native.constData()), 0);
        break;
    }
    }

    const bool damaged = GetParam() == Change::Truncated || GetParam() == Change::RewrittenInPlace;
    for (int i = 1; i < 5; ++i) {
        const QString name = QStringLiteral("c%1.bmp").arg(i);
        if (damaged) {
            // Never another file's picture: the cell's ground where its picture would be.
            EXPECT_EQ(centre(name), Colour(catalogue.Colours.Back)) << name.toStdString();
        } else {
            // The open file still holds the cells as they were.
            EXPECT_EQ(centre(name), colours[i]) << name.toStdString();
        }
    }
    EXPECT_EQ(centre(QStringLiteral("c0.bmp")), QColor(Qt::red));
    EXPECT_FALSE(view.timer1);

    QCoreApplication::processEvents();
    EXPECT_EQ(view.timer1, damaged) << "the folder is built again only when its strip was damaged";
    FinishBuild();
    EXPECT_EQ(view.RowCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(centre(QStringLiteral("c%1.bmp").arg(i)), colours[i]);
    if (damaged) {
        EXPECT_TRUE(catalogue.CacheIsCurrent(Folder));
        EXPECT_EQ(ShowFolder(), FolderShow::FromCache);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(centre(QStringLiteral("c%1.bmp").arg(i)), colours[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, StripChangedTest,
                         ::testing::Values(Change::Truncated, Change::RewrittenInPlace, Change::Deleted,
                                           Change::Replaced),
                         ChangeName);

}  // namespace
