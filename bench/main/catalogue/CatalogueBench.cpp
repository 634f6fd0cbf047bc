// Figures for the paths a user waits on in the catalogue. Inputs are made at
// run time under /tmp (a 6000 x 4000 camera-like JPEG, folders of 5,000 and
// 10,000 files with their caches) and reused by later runs.

#include "CameraPhoto.h"
#include "bench/Smoke.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/ThumbCell.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "tests/support/FakeView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-catalogue");

QString DrivePath(const QString& native) { return ToDrivePath(native); }

// A catalogue whose cache folders live under Root.
struct BenchCatalogue {
    FakeView view;
    Catalogue catalogue{view};
    BenchCatalogue() { catalogue.ThumbCacheFolder = DrivePath(Root) + QStringLiteral("\\BaseThumbnail\\"); }
};

// A folder of count small files named "img_<n>.jpg" with a current cache.
QString FolderWithCache(int count)
{
    const QString native = Root + QStringLiteral("/folder%1").arg(count);
    QString folder = DrivePath(native) + QLatin1Char('\\');
    BenchCatalogue bench;
    Catalogue& catalogue = bench.catalogue;
    if (catalogue.CacheIsCurrent(folder))
        return folder;
    QDir(native).removeRecursively();
    QDir().mkpath(native);
    const QByteArray bytes(3000, 'x');
    for (int i = 0; i < count; ++i) {
        QFile file(native + QStringLiteral("/img_%1.jpg").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    catalogue.FillCatalogueFromFolder(folder);
    TBitmap cell;
    MakeBlankCell(cell, catalogue.Colours);
    for (int i = 0; i < count; ++i) {
        catalogue.Lists().slImageWidth.Add(QStringLiteral("4000"));
        catalogue.Lists().slImageHeight.Add(QStringLiteral("3000"));
        catalogue.Lists().slBitMap.SetObject(i, std::make_shared<TBitmap>(cell));
    }
    const QString cache = catalogue.CacheFolderOf(folder);
    ForceDirectories(cache);
    catalogue.SaveCatalogue(cache);
    return folder;
}

void BM_MakeThumbnail6000x4000(benchmark::State& state)
{
    const QString path = DrivePath(CameraJpeg());
    FakeView view;
    Catalogue catalogue(view);
    TBitmap cell;
    for (auto _ : state) {
        MakeBlankCell(cell, catalogue.Colours);
        catalogue.MakeThumbnail(path, cell);
    }
    state.counters["file_MB"] = QFile(CameraJpeg()).size() / 1e6;
}

// What `djpeg -scale 1/8` costs: libjpeg-turbo's own reduced decode of the file.
void BM_LibjpegScaleEighth6000x4000(benchmark::State& state)
{
    const QByteArray native = CameraJpeg().toLocal8Bit();
    std::vector<unsigned char> row;
    for (auto _ : state) {
        LibjpegDecodeScaled(native, 8, row);
        benchmark::DoNotOptimize(row.data());
    }
}

void BM_ValidateFolder10000(benchmark::State& state)
{
    const QString folder = FolderWithCache(10000);
    BenchCatalogue bench;
    for (auto _ : state) {
        if (!bench.catalogue.CacheIsCurrent(folder))
            state.SkipWithError("cache not current");
    }
}

void BM_LoadCatalogue5000(benchmark::State& state)
{
    const QString folder = FolderWithCache(5000);
    BenchCatalogue bench;
    Catalogue& catalogue = bench.catalogue;
    for (auto _ : state) {
        catalogue.ClearCatalogue();
        if (!catalogue.LoadCatalogue(catalogue.CacheFolderOf(folder)) || catalogue.Count() != 5000)
            state.SkipWithError("cache did not load");
    }
}

// The floor under LoadCatalogue: making 5,000 white 134 x 134 cells.
void BM_AllocateCells5000(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::shared_ptr<TBitmap>> cells;
        for (int i = 0; i < 5000; ++i)
            // NOLINTNEXTLINE(performance-inefficient-vector-operation): the floor as it was always measured
            cells.push_back(std::make_shared<TBitmap>(ThumbCellSize, ThumbCellSize, pf24bit));
        benchmark::DoNotOptimize(cells.data());
    }
}

// 5,000 cells as a cache holds them: a 128 x 96 picture of stripes and a
// gradient, framed on the ground of the default colours.
std::vector<std::shared_ptr<TBitmap>> PictureCells()
{
    const ThumbColours colours;
    TBitmap picture(128, 96, pf24bit);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            row[3 * x] = uint8_t(2 * x);
            row[3 * x + 1] = uint8_t(y % 16 < 8 ? 40 : 220);
            row[3 * x + 2] = uint8_t(2 * y);
        }
    }
    TBitmap cell;
    MakeBlankCell(cell, colours);
    DrawFramedCentred(cell, picture, colours);
    std::vector<std::shared_ptr<TBitmap>> cells;
    cells.reserve(5000);
    for (int i = 0; i < 5000; ++i)
        cells.push_back(std::make_shared<TBitmap>(cell));
    return cells;
}

// Re-framing the cells of a loaded 5,000-entry cache, each time in other
// colours than they hold (ring, outline, ground and picture frame all change).
void BM_ReframeCells5000(benchmark::State& state)
{
    const auto cells = PictureCells();
    const ThumbColours schemes[2] = {{RGB(200, 30, 30), RGB(240, 240, 220)}, {clBlack, clWindow}};
    int scheme = 0;
    for (auto _ : state) {
        for (const auto& cell : cells)
            ReframeCell(*cell, schemes[scheme]);
        scheme = 1 - scheme;
    }
}

// The memory pass beside it: the same cells' bytes copied once.
void BM_CopyCells5000(benchmark::State& state)
{
    const auto cells = PictureCells();
    std::vector<TBitmap> copies(cells.size(), TBitmap(ThumbCellSize, ThumbCellSize, pf24bit));
    const size_t bytes = size_t(cells[0]->BytesPerRow()) * ThumbCellSize;
    for (auto _ : state) {
        for (size_t i = 0; i < cells.size(); ++i)
            std::memcpy(copies[i].ScanLine(0), std::as_const(*cells[i]).ScanLine(0), bytes);
        benchmark::DoNotOptimize(copies.data());
    }
}

void BM_SortByName10000(benchmark::State& state)
{
    FakeView view;
    Catalogue catalogue(view);
    for (auto _ : state) {
        state.PauseTiming();
        catalogue.ClearCatalogue();
        view.ClearRows();
        for (int i = 10000; i > 0; --i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i * 7919 % 10007);
            FolderCatalogue& lists = catalogue.Lists();
            lists.slBitMap.AddObject(name, std::make_shared<int>(i));
            for (TStringList* list : {&lists.slFileSize, &lists.slImageWidth, &lists.slImageHeight,
                                      &lists.slFileDateTime, &lists.slFavorites, &lists.slComment})
                list->Add(QStringLiteral("1"));
            view.AddRow(name);
        }
        state.ResumeTiming();
        catalogue.SortCatalogue(QStringLiteral("byName"));
    }
}

}  // namespace

BENCHMARK(BM_MakeThumbnail6000x4000)->Unit(benchmark::kMillisecond)->MinTime(SmokeOr(2.0, 0.01));
BENCHMARK(BM_LibjpegScaleEighth6000x4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ValidateFolder10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadCatalogue5000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_AllocateCells5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReframeCells5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyCells5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName10000)->Unit(benchmark::kMillisecond);
