// Thumbnails decoded ahead by workers: the same cells, lists and cache files
// whatever the number of workers, and nothing of an old folder in a new one.

#include "main/catalogue/DecodeAhead.h"
#include "CatalogueFixture.h"
#include "formats/exif/ImgData.h"
#include "formats/registration/Registration.h"
#include "platform/core/SafeWrite.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StringLists.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <thread>

namespace {

QByteArray CellBytes(const TBitmap& cell)
{
    QByteArray bytes;
    for (int y = 0; y < cell.Height(); ++y)
        bytes.append(reinterpret_cast<const char*>(cell.ScanLine(y)), cell.BytesPerRow());
    return bytes;
}

// Every file of a folder by name with its bytes.
std::map<QString, QByteArray> FolderBytes(const QString& native)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(native).entryList(QDir::Files)) {
        QFile file(native + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        files[name] = file.readAll();
    }
    return files;
}

// Every name in a folder, hidden ones (temporary files) too.
QStringList AllNames(const QString& native)
{
    return QDir(native).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Sets the catalogue under test beside a second one, reference, which is asked for one cell at a
// time by a direct MakeThumbnail call. A test writes pictures, sets ThumbWorkers, runs a build and
// then compares cells and size texts with those of reference, or cache files with those of a build
// without workers. Both catalogues need the same colours, view setting and embedded thumbnail
// reader, or cells would differ for reasons other than the workers.
class DecodeAheadTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        RegisterPictureClasses();
        view.useThumbnails = true;
        catalogue.ExifThumbnail = ReadEmbeddedThumbnail;
        reference.ExifThumbnail = ReadEmbeddedThumbnail;
        referenceView.useThumbnails = true;
        reference.Colours = catalogue.Colours;
    }

    // A picture with detail in every part, so that a cell of another file or
    // another scale differs.
    void WriteDetailed(const QString& folder, const QString& name, int width, int height, int seed, const char* format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // The seed shifts red by 31 and green by 17 a step: the pixel at (10, 20) is (70, 100, 30)
        // with seed 0 and (101, 117, 30) with seed 1. Files of the same size but other seeds thus
        // hold different pixels.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb((x * 7 + seed * 31) % 256, (y * 5 + seed * 17) % 256, (x ^ y) % 256));
        ASSERT_TRUE(image.save(Native(folder + name), format, 90)) << name.toStdString();
    }

    void Copy(const char* fixture, const QString& name)
    {
        ASSERT_TRUE(QFile::copy(FixtureFile(QString::fromLatin1(fixture)), Native(Folder + name)));
    }

    // The cell and size texts the window's thread alone makes of a file.
    struct Made {
        QByteArray cell;
        QString width, height;
    };
    // Makes the cell afresh from the file as it is on disk at the moment of the call. The size
    // texts are read from the end of reference's lists, where the MakeThumbnail call just before
    // put them; the lists are not cleared between calls here, so a fixed index would give another
    // file's size.
    Made Reference(const QString& path)
    {
        TBitmap cell;
        MakeBlankCell(cell, reference.Colours);
        reference.MakeThumbnail(path, cell);
        const FolderCatalogue& lists = reference.Lists();
        return {CellBytes(cell), lists.slImageWidth[lists.slImageWidth.Count() - 1],
                lists.slImageHeight[lists.slImageHeight.Count() - 1]};
    }

    // Every entry of the shown catalogue has the cell and sizes the window's
    // thread makes of its file as it now is.
    void ExpectCellsAsMadeAlone(const QString& folder)
    {
        const FolderCatalogue& lists = catalogue.Lists();
        for (int i = 0; i < lists.Count(); ++i) {
            const Made made = Reference(folder + lists.slBitMap[i]);
            SCOPED_TRACE(lists.slBitMap[i].toStdString());
            ASSERT_NE(lists.Cell(i), nullptr);
            EXPECT_EQ(CellBytes(*lists.Cell(i)), made.cell);
            EXPECT_EQ(lists.slImageWidth[i], made.width);
            EXPECT_EQ(lists.slImageHeight[i], made.height);
        }
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (const FakeView::Row& row : view.rows)
            rows << row.text;
        return rows;
    }

    // Starts a first visit of folder and runs its first steps.
    void StartVisit(const QString& folder, int steps)
    {
        // LoadOrBuildFolder counts as the first step, so steps = 3 means two timer calls and steps
        // = 1 none. Clearing the rows and the catalogue first drops what a running build had so
        // far, as on a folder change.
        view.ClearRows();
        catalogue.ClearCatalogue();
        ASSERT_EQ(catalogue.LoadOrBuildFolder(folder, false), FolderShow::Building);
        for (int i = 1; i < steps; ++i)
            catalogue.Timer1Timer();
    }

    // Many small pictures, so that a build's strip goes out in several runs
    // of cells while the build goes on.
    void WriteMany(const QString& folder, int count, int seed)
    {
        // Every third file is a JPEG: p000.jpg, p001.png, p002.png, p003.jpg. Names and sizes
        // depend on i and not on the seed, so a second call with another seed rewrites the files
        // of the first with new pixels and adds those beyond the first count.
        for (int i = 0; i < count; ++i)
            WriteDetailed(folder, QStringLiteral("p%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(i % 3 ? "png" : "jpg"),
                          20 + i % 50, 30 + i % 40, seed + i, i % 3 ? "png" : "jpeg");
    }

    // A whole first visit of Folder with the workers given; the message shown, if any.
    QString VisitWith(int workers)
    {
        catalogue.ThumbWorkers = workers;
        catalogue.DeleteCacheFolder(Cache());
        view.messages.clear();
        EXPECT_EQ(ShowFolder(), FolderShow::Building);
        return view.messages.join(QLatin1Char('|'));
    }

    // Declared before reference, which is constructed with it and must be destroyed first.
    FakeView referenceView;
    Catalogue reference{referenceView};
};

}  // namespace

TEST_F(DecodeAheadTest, AnyNumberOfWorkersBuildsTheSameCatalogueAndCache)
{
    // Photos with and without embedded thumbnails, pictures of every size,
    // files that cannot be read, a video and a metafile.
    for (int i = 0; i < 24; ++i)
        WriteDetailed(Folder, QStringLiteral("photo_%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 200 + 37 * i,
                      150 + 23 * (i % 7), i, "jpeg");
    for (int i = 0; i < 6; ++i)
        WriteDetailed(Folder, QStringLiteral("shot_%1.png").arg(i), 90 + 40 * i, 300 - 30 * i, 50 + i, "png");
    WriteDetailed(Folder, QStringLiteral("tiny.bmp"), 1, 1, 3, "bmp");
    Copy("exif/exif_ii.jpg", QStringLiteral("camera.jpg"));
    Copy("exif/progressive.jpg", QStringLiteral("progressive.JPG"));
    Copy("graphics/rle8.bmp", QStringLiteral("rle8.bmp"));
    Copy("gif/pillow_gradient.gif", QStringLiteral("gradient.gif"));
    Copy("graphics/fig2dev.emf", QStringLiteral("drawing.emf"));
    WriteBytes(QStringLiteral("broken.jpg"), QByteArray("not a picture at all"));
    WriteBytes(QStringLiteral("empty.png"), QByteArray());
    QFile photo(Native(Folder + "photo_05.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    WriteBytes(QStringLiteral("cut.jpg"), photo.read(photo.size() / 2));
    // Zeros but for the frame size, 640 by 480, stored little-endian at bytes 64 and 68.
    QByteArray avi(200, '\0');
    qToLittleEndian<int32_t>(640, avi.data() + 64);
    qToLittleEndian<int32_t>(480, avi.data() + 68);
    WriteBytes(QStringLiteral("clip.avi"), avi);

    std::map<QString, QByteArray> firstCache;
    QStringList firstRows;
    // 0 must come first: its pass, without workers, fills firstCache and firstRows, and the passes
    // with 1, 2 and 8 workers are held against it.
    for (const int workers : {0, 1, 2, 8}) {
        SCOPED_TRACE(workers);
        catalogue.ThumbWorkers = workers;
        catalogue.DeleteCacheFolder(Cache());
        ASSERT_EQ(ShowFolder(), FolderShow::Building);
        // 24 photos, 6 shots, tiny.bmp, 5 copied fixtures and 4 files written from bytes make 40;
        // files that cannot be read keep an entry too.
        ASSERT_EQ(catalogue.Count(), 40) << Rows().join(QLatin1Char(' ')).toStdString();
        ExpectAligned();
        ExpectCellsAsMadeAlone(Folder);
        const std::map<QString, QByteArray> cache = FolderBytes(Native(Cache()));
        ASSERT_TRUE(cache.count(QStringLiteral("BMPThumb.bmp")));
        if (firstRows.isEmpty()) {
            firstCache = cache;
            firstRows = Rows();
            continue;
        }
        EXPECT_EQ(Rows(), firstRows);
        // Equal sizes first: together with at(), which throws on a name it does not find, this
        // shows that both caches hold the same set of names.
        ASSERT_EQ(cache.size(), firstCache.size());
        for (const auto& [name, bytes] : firstCache)
            EXPECT_TRUE(cache.at(name) == bytes) << name.toStdString() << " differs";
    }
}

TEST_F(DecodeAheadTest, FolderChangeMidBuildShowsAndSavesOnlyTheNewFolder)
{
    const QString other = QStringLiteral("T:\\other\\");
    QDir(temp.path()).mkpath(QStringLiteral("other"));
    for (int i = 0; i < 40; ++i)
        WriteDetailed(Folder, QStringLiteral("old_%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 640, 480, i, "jpeg");
    for (int i = 0; i < 5; ++i)
        WriteDetailed(other, QStringLiteral("new_%1.png").arg(i), 300, 200, 100 + i, "png");
    catalogue.ThumbWorkers = 4;

    StartVisit(Folder, 3);
    StartVisit(other, 1);
    FinishBuild();

    const QStringList names{"new_0.png", "new_1.png", "new_2.png", "new_3.png", "new_4.png"};
    EXPECT_EQ(Rows(), names);
    EXPECT_EQ(CacheLines("slBitMap.phr"), QStringList());  // the old folder was never saved
    QStringList saved = QString::fromUtf8(ReadBytes(catalogue.CacheFolderOf(other) + "slBitMap.phr"))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    saved.sort();
    EXPECT_EQ(saved, names);
    ExpectCellsAsMadeAlone(other);
}

TEST_F(DecodeAheadTest, RefreshMidBuildShowsTheFilesAsTheyNowAre)
{
    for (int i = 0; i < 30; ++i)
        WriteDetailed(Folder, QStringLiteral("pic_%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 500, 400, i, "jpeg");
    catalogue.ThumbWorkers = 3;
    // The load plus one timer call: with three workers, pic_05 and pic_06 may already be decoded
    // in their old state when the files change.
    StartVisit(Folder, 2);
    // Meanwhile one file goes, one is written anew and one arrives.
    ASSERT_TRUE(QFile::remove(Native(Folder + "pic_05.jpg")));
    WriteDetailed(Folder, QStringLiteral("pic_06.jpg"), 300, 500, 99, "jpeg");
    WriteDetailed(Folder, QStringLiteral("pic_99.jpg"), 200, 200, 77, "jpeg");
    view.SetRowSelected(0, true);
    catalogue.RefreshButtonClick();
    FinishBuild();

    EXPECT_EQ(catalogue.Count(), 30);
    EXPECT_FALSE(Rows().contains(QStringLiteral("pic_05.jpg")));
    EXPECT_TRUE(Rows().contains(QStringLiteral("pic_99.jpg")));
    QStringList saved = CacheLines("slBitMap.phr");
    saved.sort();
    EXPECT_EQ(saved, Rows());
    ExpectCellsAsMadeAlone(Folder);
    const int renewed = Entries(catalogue.Lists().slBitMap).indexOf(QStringLiteral("pic_06.jpg"));
    ASSERT_GE(renewed, 0);
    // pic_06 was 500 wide when the build began and is 300 wide now, so a size kept from before the
    // refresh would read 500.
    EXPECT_EQ(catalogue.Lists().slImageWidth[renewed], QStringLiteral("300"));
}

TEST_F(DecodeAheadTest, FileGoneAfterTheListingGetsTheFailureCell)
{
    for (int i = 0; i < 12; ++i)
        WriteDetailed(Folder, QStringLiteral("img_%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 400, 300, i, "jpeg");
    catalogue.ThumbWorkers = 4;
    shown.SetCurrentFolder(Folder);
    // Listing and build are run as separate calls so that a file can be removed in between:
    // img_07.jpg has an entry but no file when its cell is made.
    catalogue.FillCatalogueFromFolder(Folder);
    ASSERT_TRUE(QFile::remove(Native(Folder + "img_07.jpg")));
    catalogue.StartThumbnailBuild();
    FinishBuild();

    const int gone = Entries(catalogue.Lists().slBitMap).indexOf(QStringLiteral("img_07.jpg"));
    ASSERT_GE(gone, 0);
    // The entry stays in the lists, with 134, the side of a cell, as both size texts.
    EXPECT_EQ(catalogue.Lists().slImageWidth[gone], QStringLiteral("134"));
    EXPECT_EQ(catalogue.Lists().slImageHeight[gone], QStringLiteral("134"));
    EXPECT_EQ(CellPixel(*catalogue.Lists().Cell(gone), 67, 7), QColor(Qt::red)) << "the failure cell's ellipse";
    ExpectCellsAsMadeAlone(Folder);
}

TEST_F(DecodeAheadTest, AStripWrittenAheadInManyRunsIsTheWindowsOwnByteForByte)
{
    WriteMany(Folder, 300, 0);
    WriteBytes(QStringLiteral("p151.png"), QByteArray("damaged"));  // a failure cell amid the runs
    ASSERT_EQ(VisitWith(0), QString());
    const std::map<QString, QByteArray> alone = FolderBytes(Native(Cache()));
    // A 54-byte BMP header, then 300 cells of 134 rows with 134 * 3 = 402 bytes each: 53,868 bytes
    // a cell, 16,160,454 in all.
    ASSERT_EQ(alone.at(QStringLiteral("BMPThumb.bmp")).size(), 54 + 300 * 134 * 402);
    for (const int workers : {1, 3, 8}) {
        SCOPED_TRACE(workers);
        ASSERT_EQ(VisitWith(workers), QString());
        const std::map<QString, QByteArray> cache = FolderBytes(Native(Cache()));
        ASSERT_EQ(cache.size(), alone.size());
        for (const auto& [name, bytes] : alone)
            EXPECT_TRUE(cache.at(name) == bytes) << name.toStdString() << " differs";
        // FolderBytes skips hidden files, so a leftover hidden temporary file shows only here, as
        // one name more than the cache should have.
        EXPECT_EQ(AllNames(Native(Cache())).size(), qsizetype(alone.size())) << "a temporary file stayed";
    }
}

TEST_F(DecodeAheadTest, ABuildCancelledMidStripLeavesTheCacheAsItFoundIt)
{
    const QString other = QStringLiteral("T:\\other\\");
    QDir(temp.path()).mkpath(QStringLiteral("other"));
    WriteDetailed(other, QStringLiteral("shown.png"), 40, 30, 1, "png");
    const QString fresh = QStringLiteral("T:\\fresh\\");
    QDir(temp.path()).mkpath(QStringLiteral("fresh"));
    WriteMany(fresh, 200, 7);
    // A folder with a cache from an earlier visit, then files added to it.
    WriteMany(Folder, 120, 0);
    ASSERT_EQ(VisitWith(0), QString());
    // Rewrites the 120 files with other pixels and adds 80, so the cache on disk no longer fits
    // the folder and the next visit has to build.
    WriteMany(Folder, 200, 40);
    const std::map<QString, QByteArray> old = FolderBytes(Native(Cache()));
    const QStringList oldNames = AllNames(Native(Cache()));
    catalogue.ThumbWorkers = 3;

    // Changing folder with most of the cells written ahead, and doing it
    // again in a folder never cached.
    StartVisit(Folder, 180);
    // The strip goes to one temporary file beside the old cache files, which keep their places
    // until a save completes; AllNames counts it even if it is hidden.
    EXPECT_EQ(AllNames(Native(Cache())).size(), oldNames.size() + 1) << "the strip is written as the build goes";
    StartVisit(fresh, 150);
    StartVisit(other, 1);
    FinishBuild();

    EXPECT_EQ(AllNames(Native(Cache())), oldNames);
    const std::map<QString, QByteArray> after = FolderBytes(Native(Cache()));
    ASSERT_EQ(after.size(), old.size());
    for (const auto& [name, bytes] : old)
        EXPECT_TRUE(after.at(name) == bytes) << name.toStdString() << " changed";
    EXPECT_FALSE(QFileInfo::exists(Native(catalogue.CacheFolderOf(fresh))))
        << "a cache folder of a build that never saved";
    EXPECT_EQ(Rows(), QStringList{"shown.png"});
}

TEST_F(DecodeAheadTest, AFailedStripSaveSaysTheSameAndKeepsTheOldStripWhateverTheWorkers)
{
    WriteMany(Folder, 150, 0);
    ASSERT_EQ(VisitWith(0), QString());
    const QByteArray oldStrip = ReadBytes(Cache() + "BMPThumb.bmp");
    WriteMany(Folder, 180, 90);  // 30 more files, 150 changed
    // Each step breaks the save at a later point: while the strip is written, when it is synced,
    // and when it is renamed. Workers 0 runs before 4, so messages[0] and messages[1] are the
    // texts of the two runs compared below.
    for (const WriteFault::Step step : {WriteFault::Write, WriteFault::Sync, WriteFault::Rename}) {
        QStringList messages;
        for (const int workers : {0, 4}) {
            SCOPED_TRACE(testing::Message() << "step " << int(step) << ", workers " << workers);
            catalogue.ThumbWorkers = workers;
            // The fault lives for one round of the inner loop and is aimed at BMPThumb.bmp; a
            // failed write reports a full disk, the other two steps an input/output error.
            const WriteFault fault(step == WriteFault::Write ? ENOSPC : EIO, QStringLiteral("BMPThumb.bmp"), 0, step,
                                   1 << 20);
            view.messages.clear();
            // The visit is started by hand because VisitWith deletes the cache folder, and with it
            // the old strip that has to survive.
            view.ClearRows();
            catalogue.ClearCatalogue();
            ASSERT_EQ(catalogue.LoadOrBuildFolder(Folder, false), FolderShow::Building);
            FinishBuild();
            EXPECT_EQ(fault.Failures(), 1);
            EXPECT_EQ(catalogue.Count(), 180);
            messages << view.messages.join(QLatin1Char('|'));
            EXPECT_TRUE(ReadBytes(Cache() + "BMPThumb.bmp") == oldStrip) << "the old strip was replaced";
            // A failed save must leave the cache out of date; that is also why LoadOrBuildFolder
            // answers Building again in the next round.
            EXPECT_FALSE(catalogue.CacheIsCurrent(Folder));
            EXPECT_EQ(AllNames(Native(Cache())).filter(QStringLiteral(".~")), QStringList());
        }
        EXPECT_EQ(messages[0], messages[1]);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Cannot write file \"T:\\data\\BaseThumbnail\\")))
            << messages[0].toStdString();
    }
}

// The pool on its own: order, the lead, and entries kept for the window's thread.
TEST(DecodeAhead, WorkersStayWithinTheLeadAndLeaveTheWindowsEntriesAlone)
{
    constexpr int Count = 40, Lead = 6;
    QStringList paths;
    // Each fifth path, at 4, 9, 14 and so on, is empty, which marks an entry the workers must
    // leave alone.
    for (int i = 0; i < Count; ++i)
        paths << (i % 5 == 4 ? QString() : QString::number(i));
    std::mutex mutex;
    std::set<int> started;
    std::atomic<int> rendered{0};
    // Declared after the mutex, the set and the counter that the renderer uses, so it is destroyed
    // before them.
    DecodeAhead ahead;
    ahead.Start(paths, 0, 3, Lead, [&](const QString& path) -> std::optional<ReadyCell> {
        {
            const std::lock_guard lock(mutex);
            started.insert(path.toInt());
        }
        ++rendered;
        if (path.toInt() % 7 == 6)
            return std::nullopt;  // a failure goes back to the window's thread
        ReadyCell ready;
        ready.width = path;
        return ready;
    });
    // The first entries the lead allows (0..5 but 4): five of them.
    for (int wait = 0; rendered < 5 && wait < 500; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above ends at five entries or after about 5 seconds; this extra time lets a worker
    // that oversteps the lead show itself before the set is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        const std::lock_guard lock(mutex);
        EXPECT_EQ(started, (std::set<int>{0, 1, 2, 3, 5}));
    }
    for (int i = 0; i < Count; ++i) {
        // Take has to be called without the mutex held: it may run the renderer on this thread,
        // and the renderer locks the same mutex.
        const std::optional<ReadyCell> cell = ahead.Take(i);
        // Empty paths and failed renders give no cell. For the others a missing cell is let pass,
        // but a cell that comes must be the one for i.
        if (i % 5 == 4 || i % 7 == 6) {
            EXPECT_FALSE(cell) << i;
        } else if (cell) {
            EXPECT_EQ(cell->width, QString::number(i));
        }
        const std::lock_guard lock(mutex);
        // The largest number started so far. After taking 0 it may be 6 at most, after taking 1 it
        // may be 7: each Take moves the limit on by one.
        EXPECT_LT(*started.rbegin(), i + 1 + Lead) << "after taking " << i;
    }
    ahead.Stop();
    EXPECT_FALSE(ahead.Running());
    const std::lock_guard lock(mutex);
    for (int i = 0; i < Count; i += 5)
        EXPECT_FALSE(started.count(i + 4)) << i + 4;
}

// While a worker makes the entry the window waits for, the window's thread
// renders the next entries itself, with the same renderer.
TEST(DecodeAhead, TheWaitingThreadRendersTheNextEntries)
{
    const std::thread::id window = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool firstStarted = false, windowRendered = false;
    std::map<int, bool> onWindow;
    DecodeAhead ahead;
    // One worker, and a lead of 8 that exceeds the four entries, so the lead holds nothing back.
    ahead.Start({"0", "1", "2", "3"}, 0, 1, 8, [&](const QString& path) -> std::optional<ReadyCell> {
        std::unique_lock lock(mutex);
        onWindow[path.toInt()] = std::this_thread::get_id() == window;
        if (path == QStringLiteral("0")) {
            firstStarted = true;
            changed.notify_all();
            // Holds the worker on entry 0 until the window's thread has rendered an entry. The
            // wait releases the mutex, without which that thread could not get through the
            // renderer; the 5 seconds let a failure end the test instead of hanging it.
            changed.wait_for(lock, std::chrono::seconds(5), [&] { return windowRendered; });
        } else if (onWindow[path.toInt()]) {
            windowRendered = true;
            changed.notify_all();
        }
        ReadyCell ready;
        ready.width = path;
        return ready;
    });
    {
        std::unique_lock lock(mutex);
        // Take(0) must find entry 0 already in the worker's hands; called sooner, it might have
        // the window's thread render that entry itself. The braces release the mutex before Take,
        // as the renderer needs it.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return firstStarted; }));
    }
    for (int i = 0; i < 4; ++i) {
        // Take(0) waits for the worker, and meanwhile this thread renders entry 1, which sets
        // windowRendered and lets the worker finish 0.
        const std::optional<ReadyCell> cell = ahead.Take(i);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->width, QString::number(i));
    }
    const std::lock_guard lock(mutex);
    EXPECT_FALSE(onWindow.at(0));
    EXPECT_TRUE(onWindow.at(1)) << "the window's thread waited idle";
}
