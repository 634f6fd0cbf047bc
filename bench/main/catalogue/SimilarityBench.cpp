// Find Duplicate and Sort by Similarity over 5,000 camera-like thumbnails,
// beside one pass that counts the differing bytes of every pair of prepared
// comparison cells; and Find on Disk over 100,000 files in 10,000 folders
// beside GNU find listing the same files with their sizes.

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/DiskSearch.h"
#include "main/catalogue/ShownFolder.h"
#include "main/catalogue/Similarity.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/FakeView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace {

// Everything on disk lives under this fixed path, so the search tree built by one run is found
// again by the next. The photos folder gets no pictures here: the thumbnails exist only in memory.
const QString Root = QStringLiteral("/tmp/pixvale-bench-similarity");
constexpr int Thumbnails = 5000;

// A photograph-like picture: smooth colour fields, a horizon, some texture;
// one in four is a near copy of the one before (a second shot of one scene).
void PaintScene(TBitmap& picture, std::mt19937& random, int scene)
{
    // Colours and horizon come from a generator seeded by the scene number alone, while the noise
    // draws from the caller's generator. Two calls with one scene therefore share their layout but
    // differ in texture.
    std::mt19937 sceneRandom(unsigned(scene) * 7919U);
    std::uniform_real_distribution<double> unit(0, 1);
    const double sky = unit(sceneRandom), ground = unit(sceneRandom), horizon = 30 + 60 * unit(sceneRandom);
    std::normal_distribution<double> noise(0, 6);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const bool above = y < horizon + 8 * std::sin(x / 15.0 + sky * 6);
            const double base = above ? 90 + 150 * sky : 40 + 160 * ground;
            const double tint = above ? 40 * (1 - sky) : 60 * ground;
            // The clamp has to come before the cast, since converting an out-of-range double to
            // uint8_t is undefined. With ground near 1, base is near 200 and tint near 60, so the
            // sum can reach 260 before any noise.
            row[x * 3] = uint8_t(std::clamp(base + tint * std::cos(x / 23.0) + noise(random), 0.0, 255.0));
            row[x * 3 + 1] = uint8_t(std::clamp(base * 0.9 + tint + noise(random), 0.0, 255.0));
            row[x * 3 + 2] = uint8_t(std::clamp(base * (above ? 0.7 : 1.1) + noise(random), 0.0, 255.0));
        }
    }
}

struct BenchFolder {
    // Members are initialised in the order declared: shown takes a reference to view, and
    // catalogue refers into shown, so the three must stay in this order.
    FakeView view;
    ShownFolder shown{view};
    Catalogue& catalogue = shown.Cat;
    BenchFolder()
    {
        QDir().mkpath(Root + QStringLiteral("/photos"));
        QDir().mkpath(Root + QStringLiteral("/cache"));
        catalogue.ThumbCacheFolder = ToDrivePath(Root + QStringLiteral("/cache")) + QLatin1Char('\\');
        shown.SetCurrentFolder(ToDrivePath(Root + QStringLiteral("/photos")) + QLatin1Char('\\'));
        // The fixed seed gives each run the same noise, so figures from different runs compare
        // like with like.
        std::mt19937 random(5);
        for (int i = 0; i < Thumbnails; ++i) {
            auto cell = std::make_shared<TBitmap>();
            MakeBlankCell(*cell, catalogue.Colours);
            TBitmap picture(128, 96, pf24bit);
            // Scenes run 0, 1, 2, 2, 4, 5, 6, 6 and so on, which makes 1,250 near copies among the
            // 5,000.
            PaintScene(picture, random, i % 4 == 3 ? i - 1 : i);
            DrawFramedCentred(*cell, picture, catalogue.Colours);
            // These lists are parallel: index i in each of them, and row i of the view, stand for
            // the same picture. A list left out here would no longer line up with the others.
            FolderCatalogue& lists = catalogue.Lists();
            // Padding to five digits makes text order equal build order: img_00002 sorts before
            // img_00010.
            const QString name = QStringLiteral("img_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            lists.slBitMap.AddObject(name, cell);
            for (TStringList* list : {&lists.slFileSize, &lists.slImageWidth, &lists.slImageHeight})
                list->Add(QStringLiteral("100"));
            lists.slFileDateTime.Add(QStringLiteral("1/1/2020 10:00:00 AM"));
            lists.slFavorites.Add(QStringLiteral("0"));
            lists.slComment.Add(QString());
            view.AddRow(name);
        }
    }
    std::vector<QByteArray> Cells() const
    {
        std::vector<QByteArray> cells;
        for (int i = 0; i < catalogue.Count(); ++i)
            cells.push_back(PrepareComparisonCell(*catalogue.Lists().Cell(i)));
        return cells;
    }
};

// Built on the first call, outside the callers' timed loops, and then shared, so the row order one
// benchmark leaves is what the next one finds.
BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

void BM_FindDuplicate5000(benchmark::State& state)
{
    BenchFolder& folder = Folder();
    for (auto _ : state) {
        // Set before each search so that every iteration starts from the same index. In the folder
        // as built, row 7 is the near copy of row 6.
        folder.view.itemIndex = 7;
        folder.catalogue.FindDuplicates(DifferenceLevel(0));
    }
}

void BM_PrepareCells5000(benchmark::State& state)
{
    const BenchFolder& folder = Folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(folder.Cells());
}

// The yardstick: every pair of prepared cells, the differing bytes counted.
void BM_CountDifferingBytesEveryPair5000(benchmark::State& state)
{
    // Prepared before the loop, so the time is that of the comparison alone.
    const std::vector<QByteArray> cells = Folder().Cells();
    for (auto _ : state) {
        // 5,000 cells make 12,497,500 pairs; an average of 172 differing bytes per pair would
        // already overflow 32 signed bits.
        int64_t total = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const auto* a = reinterpret_cast<const uint8_t*>(cells[i].constData());
            for (size_t j = i + 1; j < cells.size(); ++j) {
                const auto* b = reinterpret_cast<const uint8_t*>(cells[j].constData());
                int count = 0;
                for (int p = 0; p < ComparisonCellBytes; ++p)
                    count += a[p] != b[p];
                total += count;
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_SortBySimilarity5000(benchmark::State& state)
{
    BenchFolder& folder = Folder();
    const int level = DifferenceLevel(int(state.range(0)));
    for (auto _ : state) {
        // Going back to name order is left out of the time. Without it, the run for the second
        // level would start from the order the first one left.
        state.PauseTiming();
        folder.catalogue.SortByKey(SortKey::Name, SortDirection::Ascending);
        state.ResumeTiming();
        folder.catalogue.SortBySimilarity(level);
    }
    state.SetLabel(DifferenceLevelItems()[size_t(state.range(0))]);
}

// 100 folders of 99 folders (10,000 in all), ten files in each leaf, and a
// hidden folder that the search leaves out.
QString DiskTree()
{
    const QString tree = Root + QStringLiteral("/tree");
    // The marker is written last, so a tree whose building was interrupted lacks it and is removed
    // and built anew. After a change to the tree's shape, delete the old tree by hand, or it is
    // reused as it stands.
    if (QFile::exists(tree + QStringLiteral("/done")))
        return tree;
    QDir(tree).removeRecursively();
    const char* const extensions[] = {".jpg", ".JPG", ".png", ".txt", ".avi"};
    for (int top = 0; top < 100; ++top) {
        for (int leaf = 0; leaf < 99; ++leaf) {
            const QString folder = tree + QStringLiteral("/t%1/l%2").arg(top).arg(leaf);
            QDir().mkpath(folder);
            for (int f = 0; f < 10; ++f) {
                // Each extension falls on two of the ten files: p0 and p5 are .jpg, p3 and p8 are
                // .txt.
                QFile file(folder + QStringLiteral("/p%1%2").arg(f).arg(QLatin1String(extensions[f % 5])));
                file.open(QIODevice::WriteOnly);
                // Sizes run from 0 to 900 bytes, 4,500 per leaf, and p0 is empty.
                file.write(QByteArray(f * 100, 'x'));
            }
        }
    }
    QDir().mkpath(tree + QStringLiteral("/.hidden/inner"));
    QFile(tree + QStringLiteral("/done")).open(QIODevice::WriteOnly);
    return tree;
}

void BM_FindOnDisk100000(benchmark::State& state)
{
    const QString root = ToDrivePath(DiskTree());
    int64_t files = 0;
    for (auto _ : state) {
        DiskSearch search;
        // Assigned, not added, so the counter reports one pass and not the sum of the iterations.
        files = search.CountImageFiles(root);
        QStringList folders;
        search.ListSubfolders(root, folders);
        for (const QString& folder : folders) {
            const int count = search.CountImageFiles(folder);
            if (count > 0) {
                files += count;
                benchmark::DoNotOptimize(FolderSizeText(search.FolderImageBytes));
            }
        }
    }
    state.counters["files"] = double(files);
}

void BM_GnuFindSameFiles100000(benchmark::State& state)
{
    const QString root = DiskTree();
    for (auto _ : state) {
        QProcess find;
        // The prune drops folders whose names start with a dot, and -mindepth 1 exempts the root
        // from that test. The doubled backslash hands find a literal \n, which its -printf turns
        // into a line break. Starting the process is part of the time.
        find.start(QStringLiteral("find"),
                   {root, QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-type"),
                    QStringLiteral("d"), QStringLiteral("-name"), QStringLiteral(".*"), QStringLiteral("-prune"),
                    QStringLiteral("-o"), QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                    QStringLiteral("%s %p\\n")});
        // -1 waits without limit; the default would give up after 30 seconds.
        find.waitForFinished(-1);
        benchmark::DoNotOptimize(find.readAllStandardOutput().size());
    }
}

}  // namespace

// Fixed iteration counts stop the library from choosing its own, which keeps the slow rows to one
// pass each.
BENCHMARK(BM_PrepareCells5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindDuplicate5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CountDifferingBytesEveryPair5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortBySimilarity5000)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindOnDisk100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GnuFindSameFiles100000)->Unit(benchmark::kMillisecond)->Iterations(5);
