// Copy and paste of 500 camera-like JPEGs (6000 x 4000, about 8 MB) into a
// folder whose cache holds 2,000 entries, each beside what it cannot do with
// less: the copy beside `cp --preserve=timestamps` of the files plus one save of
// the 2,500-entry cache; the paste into the shown folder, by the window road
// (the photos' folder shown, its files copied with "Copy File(s)", then
// pasted), beside the same copies with the save right after them
// ("ratio_cp_save"), and beside those plus a thumbnail of each photo made one
// after another ("ratio"; that pass, pure decoding, is timed once). Source and
// target share one file system. Each side starts after the target is put
// back, the disk writes of the last side are flushed and the sources are read
// into the page cache; in the copy the sides alternate (ours, the
// reference's, ours, ...), in the paste each side goes first in every other
// round. The counters are medians of our times over medians of the
// reference's. Inputs are made once under /tmp and reused.
//
// The paste of the same photos copied in a file manager (the clipboard's list
// of their addresses; their folder never shown, so no cache holds their
// cells) is timed twice per round: to the command's return
// ("ratio_cp_save_return") and to the folder settled, every photo in the list
// with its cell and the cache saved, the event loop run until then
// ("ratio_cp_save_settled"), each beside the copies and the save. The same
// rounds time libjpeg's own decode of the 500 photos at the scale our cells
// take, spread over as many threads as the window has workers
// ("decode_floor_ms"): no paste that waits for every cell settles before
// that.
//
// The window's thread during a paste from a file manager ("BM_PasteStall"):
// a probe timer of 10 ms runs through the command, and its longest gap (from
// the click to the first firing, between two firings, from the last to the
// command's return) is the longest time the window could not repaint or
// answer Break ("stall_ms"), beside the longest any probe waited with
// nothing else to do ("idle_stall_ms", the timer's own lateness on this
// machine), the window thread's own longest time on a core within one gap
// ("window_slice_ms", which the load does not inflate), beside cp's copy of
// the same files, and with the window thread's
// time on a core and waiting for one during the paste. The 500 photos go into the
// folder of 2,000; the smallest case pastes 20 pictures of 1500 x 1000 into an
// empty folder.

#include "bench/Smoke.h"
#include "bench/main/catalogue/CameraPhoto.h"
#include "bench/main/window/BenchDrives.h"
#include "bench/main/window/Median.h"
#include "main/foldertree/ShellTree.h"
#include "main/preferences/Preferences.h"
#include "main/shared/ThumbList.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/FakeView.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-files");
constexpr int PhotoCount = 500;
constexpr int TargetCount = 2000;
const QString Source = QStringLiteral("C:\\source\\");
const QString Target = QStringLiteral("C:\\target\\");

QString Native(const QString& drivePath) { return ToNativePath(drivePath); }

// The 500 photos, and the target's 2,000 small files with their current cache.
void MakeInputs(const QString& thumbCacheFolder)
{
    const QString source = Native(Source);
    if (QDir(source).entryList(QDir::Files).size() != PhotoCount) {
        QDir(source).removeRecursively();
        QDir().mkpath(source);
        const QString photo = CameraJpeg();
        for (int i = 0; i < PhotoCount; ++i)
            QFile::copy(photo, source + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    }
    FakeView view;
    Catalogue catalogue(view);
    catalogue.ThumbCacheFolder = thumbCacheFolder;
    if (catalogue.CacheIsCurrent(Target))
        return;
    const QString target = Native(Target);
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    const QByteArray bytes(3000, 'x');
    for (int i = 0; i < TargetCount; ++i) {
        QFile file(target + QStringLiteral("/old_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    catalogue.FillCatalogueFromFolder(Target);
    TBitmap cell;
    MakeBlankCell(cell, catalogue.Colours);
    for (int i = 0; i < TargetCount; ++i) {
        catalogue.Lists().slImageWidth.Add(QStringLiteral("4000"));
        catalogue.Lists().slImageHeight.Add(QStringLiteral("3000"));
        catalogue.Lists().slBitMap.SetObject(i, std::make_shared<TBitmap>(cell));
    }
    ForceDirectories(catalogue.CacheFolderOf(Target));
    catalogue.SaveCatalogue(catalogue.CacheFolderOf(Target));
}

// The target back as it was: its own files, and its cache's bytes.
class TargetState {
public:
    explicit TargetState(const QString& cacheFolder) : cache_(Native(cacheFolder))
    {
        for (const QString& name : QDir(cache_).entryList(QDir::Files)) {
            QFile file(cache_ + "/" + name);
            file.open(QIODevice::ReadOnly);
            files_.emplace_back(name, file.readAll());
        }
    }
    void Restore() const
    {
        const QDir target(Native(Target));
        for (const QString& name : target.entryList({"IMG_*"}, QDir::Files))
            QFile::remove(target.filePath(name));
        QDir(cache_).removeRecursively();
        QDir().mkpath(cache_);
        for (const auto& [name, bytes] : files_) {
            QFile file(cache_ + "/" + name);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
    }

private:
    QString cache_;
    std::vector<std::pair<QString, QByteArray>> files_;
};

// The state each side starts from: the target as it was, no disk writes of the
// last side still under way, and every source in the page cache.
void Settle(const TargetState& target)
{
    target.Restore();
    ::sync();
    std::vector<char> buffer(size_t(1) << 20);
    for (const QString& name : QDir(Native(Source)).entryList({"*.jpg"}, QDir::Files)) {
        const int fd = ::open(QFile::encodeName(Native(Source) + "/" + name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        while (::read(fd, buffer.data(), buffer.size()) > 0) {}
        ::close(fd);
    }
}

double Seconds(const QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e9; }

// The reference's part that every variant shares: cp of the files.
double CopyWithCp()
{
    const QStringList files = QDir(Native(Source)).entryList({"*.jpg"}, QDir::Files);
    QStringList arguments{"--preserve=timestamps"};
    for (const QString& name : files)
        arguments << Native(Source) + "/" + name;
    arguments << Native(Target);
    QElapsedTimer clock;
    clock.start();
    QProcess::execute(QStringLiteral("cp"), arguments);
    return Seconds(clock);
}

// The reference's catalogue of the target as it stands after the copy (2,500
// entries), filled once so that each round times the save alone, right after
// the copies as our side writes its cache right after them.
void FillTargetAfterCopy(Catalogue& catalogue, const TargetState& target)
{
    Settle(target);
    CopyWithCp();
    catalogue.ClearCatalogue();
    catalogue.FillCatalogueFromFolder(Target);
    TBitmap cell;
    MakeBlankCell(cell, catalogue.Colours);
    for (int i = 0; i < catalogue.Count(); ++i) {
        catalogue.Lists().slImageWidth.Add(QStringLiteral("6000"));
        catalogue.Lists().slImageHeight.Add(QStringLiteral("4000"));
        catalogue.Lists().slBitMap.SetObject(i, std::make_shared<TBitmap>(cell));
    }
    target.Restore();
}

// One save of the target's 2,500-entry cache.
double SaveTargetCacheOnce(Catalogue& catalogue)
{
    QElapsedTimer clock;
    clock.start();
    catalogue.SaveCatalogue(catalogue.CacheFolderOf(Target));
    return Seconds(clock);
}

// The reference of a paste: the copies with cp and, right after them, one
// save of the target's 2,500-entry cache, as ours end with the save right after
// the last copy; each round's parts kept.
struct CopiesAndSave {
    FakeView view;
    Catalogue catalogue{view};
    std::vector<double> copies, saves, totals;

    CopiesAndSave(const QString& thumbCacheFolder, const TargetState& target)
    {
        catalogue.ThumbCacheFolder = thumbCacheFolder;
        FillTargetAfterCopy(catalogue, target);
    }
    double Run(const TargetState& target)
    {
        Settle(target);
        copies.push_back(CopyWithCp());
        saves.push_back(SaveTargetCacheOnce(catalogue));
        totals.push_back(copies.back() + saves.back());
        return totals.back();
    }
    void Report(benchmark::State& state) const
    {
        state.counters["cp_save_ms"] = Median(totals) * 1e3;
        state.counters["cp_ms"] = Median(copies) * 1e3;
        state.counters["save_ms"] = Median(saves) * 1e3;
    }
};

struct Window {
    UserPreferences preferred;
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>(QStringList(), preferred);
    std::unique_ptr<TPreferencesForm> preferences = std::make_unique<TPreferencesForm>(form.get());
    Window()
    {
        form->show();
        form->FormActivate();
        form->Timer2Timer();
    }
    void Show(const QString& folder)
    {
        Control<TShellTree>(*form, "Treeview1")->RefreshKeepingState();
        Control<TShellTree>(*form, "Treeview1")->BrowseTo(folder.chopped(1));
        while (form->Timer1Enabled())
            Door(*form).ShownCatalogue().Timer1Timer();
    }
    // The target as it was, shown from its cache, ready for a paste.
    void ShowTarget(const TargetState& target)
    {
        target.Restore();
        Show(Target);
        Settle(target);
    }
};

// Our times and the reference's, round by round, reported as medians.
struct Rounds {
    std::vector<double> ours, theirs;
    void Report(benchmark::State& state) const
    {
        state.counters["ratio"] = Median(ours) / Median(theirs);
        state.counters["ours_ms"] = Median(ours) * 1e3;
        state.counters["reference_ms"] = Median(theirs) * 1e3;
    }
};

void BM_CopyInto2000(benchmark::State& state)
{
    Window window;
    MakeInputs(Door(*window.form).ShownCatalogue().ThumbCacheFolder);
    const TargetState target(Door(*window.form).ShownCatalogue().CacheFolderOf(Target));
    window.Show(Source);  // the first run builds the 500 thumbnails once
    CopiesAndSave reference(Door(*window.form).ShownCatalogue().ThumbCacheFolder, target);
    Rounds rounds;
    for (auto _ : state) {
        Settle(target);
        for (int row = 0; row < window.form->RowCount(); ++row)
            window.form->SetRowSelected(row, true);
        QElapsedTimer clock;
        clock.start();
        window.form->CopySelectedToFolder(Target);
        rounds.ours.push_back(Seconds(clock));
        state.SetIterationTime(rounds.ours.back());

        rounds.theirs.push_back(reference.Run(target));
    }
    target.Restore();
    rounds.Report(state);
}

void BM_PasteInto2000(benchmark::State& state)
{
    Window window;
    MakeInputs(Door(*window.form).ShownCatalogue().ThumbCacheFolder);
    const TargetState target(Door(*window.form).ShownCatalogue().CacheFolderOf(Target));
    // The window road: the photos' folder shown (its first show builds the 500
    // thumbnails once), all of them copied with "Copy File(s)", the target shown.
    window.Show(Source);
    for (int row = 0; row < window.form->RowCount(); ++row)
        window.form->SetRowSelected(row, true);
    window.form->ToolButton63Click();
    QStringList photos;
    for (const QString& name : QDir(Native(Source)).entryList({"*.jpg"}, QDir::Files))
        photos << Source + name;
    CopiesAndSave reference(Door(*window.form).ShownCatalogue().ThumbCacheFolder, target);
    // The thumbnails, made as ours are, by a catalogue of their own: the one
    // saved keeps its 2,500 entries.
    Catalogue thumbnails(reference.view);
    thumbnails.ThumbCacheFolder = Door(*window.form).ShownCatalogue().ThumbCacheFolder;
    thumbnails.ExifThumbnail = Door(*window.form).ShownCatalogue().ExifThumbnail;
    const auto ours = [&] {
        window.ShowTarget(target);
        QElapsedTimer clock;
        clock.start();
        window.form->ToolButton60Click();
        return Seconds(clock);
    };
    Rounds rounds;
    for (auto _ : state) {
        // Each side goes first in every other round.
        const bool oursFirst = reference.totals.size() % 2 == 0;
        const double first = oursFirst ? ours() : reference.Run(target);
        const double second = oursFirst ? reference.Run(target) : ours();
        rounds.ours.push_back(oursFirst ? first : second);
        state.SetIterationTime(rounds.ours.back());
    }
    // The thumbnails made one after another, of the copies the last side left
    // (a target as after cp): decoding from the page cache, timed once.
    thumbnails.ClearCatalogue();
    QElapsedTimer clock;
    clock.start();
    TBitmap cell;
    for (const QString& photo : photos) {
        MakeBlankCell(cell, thumbnails.Colours);
        thumbnails.MakeThumbnail(Target + ExtractFileName(photo), cell);
    }
    const double thumbnailPass = Seconds(clock);
    for (const double seconds : reference.totals)  // the reference without the thumbnails
        rounds.theirs.push_back(seconds + thumbnailPass);
    target.Restore();
    rounds.Report(state);
    reference.Report(state);
    state.counters["ratio_cp_save"] = Median(rounds.ours) / Median(reference.totals);
    state.counters["thumbnails_ms"] = thumbnailPass * 1e3;
}

// The reduced decode our cells take of a photo: the denominator of our own
// reader's decode for the fitted cell.
int CellDenominator(const QString& photo)
{
    TJPEGFileReader reader(photo);
    const TPoint fitted = FitThumbnailSize(reader.Width(), reader.Height());
    return reader.Width() / reader.DecodeCovering(fitted.X, fitted.Y).Width();
}

// libjpeg's decodes of the files at 1/denominator over threads threads, each
// thread taking the next file.
double DecodeFloor(const std::vector<QByteArray>& natives, int denominator, int threads)
{
    std::atomic<size_t> next{0};
    QElapsedTimer clock;
    clock.start();
    {
        std::vector<std::jthread> decoders;
        decoders.reserve(size_t(threads));
        for (int t = 0; t < threads; ++t)
            decoders.emplace_back([&] {
                std::vector<unsigned char> row;
                for (size_t i = next++; i < natives.size(); i = next++)
                    LibjpegDecodeScaled(natives[i], denominator, row);
            });
    }
    return Seconds(clock);
}

// The calling thread's time on a core and its time ready but waiting for one,
// in seconds, as the scheduler counts them.
std::pair<double, double> ThreadSchedule()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QList<QByteArray> fields = file.readAll().split(' ');
    if (fields.size() < 2)
        return {0, 0};
    return {fields[0].toDouble() / 1e9, fields[1].toDouble() / 1e9};
}

void BM_PasteFromFileManagerInto2000(benchmark::State& state)
{
    Window window;
    MakeInputs(Door(*window.form).ShownCatalogue().ThumbCacheFolder);
    const TargetState target(Door(*window.form).ShownCatalogue().CacheFolderOf(Target));
    // The photos' folder was never shown: no cache of it.
    QDir(Native(Door(*window.form).ShownCatalogue().CacheFolderOf(Source))).removeRecursively();
    QList<QUrl> urls;
    std::vector<QByteArray> natives;
    for (const QString& name : QDir(Native(Source)).entryList({"*.jpg"}, QDir::Files)) {
        urls << QUrl::fromLocalFile(Native(Source) + "/" + name);
        natives.push_back(QFile::encodeName(Native(Source) + "/" + name));
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
    CopiesAndSave reference(Door(*window.form).ShownCatalogue().ThumbCacheFolder, target);
    const int denominator = CellDenominator(Native(Source) + "/" + QDir(Native(Source)).entryList({"*.jpg"}).first());
    const Catalogue& shown = Door(*window.form).ShownCatalogue();
    const int workers = shown.ThumbWorkers >= 0 ? shown.ThumbWorkers : DecodeAhead::DefaultWorkers();
    // Every photo in the list with its cell.
    const auto settled = [&] {
        if (shown.Count() != TargetCount + PhotoCount)
            return false;
        for (int i = 0; i < shown.Count(); ++i)
            if (!shown.Lists().Cell(i))
                return false;
        return true;
    };
    // The window's thread until the paste returns: on a core, and waiting for one.
    std::vector<double> returned, done, running, queued;
    const auto ours = [&] {
        window.ShowTarget(target);
        const auto [run, queue] = ThreadSchedule();
        QElapsedTimer clock;
        clock.start();
        window.form->ToolButton60Click();
        returned.push_back(Seconds(clock));
        running.push_back(ThreadSchedule().first - run);
        queued.push_back(ThreadSchedule().second - queue);
        while (window.form->Timer1Enabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        done.push_back(Seconds(clock));
        return settled() && shown.CacheIsCurrent(Target);
    };
    std::vector<double> floors;
    for (auto _ : state) {
        // Each side goes first in every other round; the floor reads the
        // photos from the page cache as both sides do.
        const bool oursFirst = reference.totals.size() % 2 == 0;
        if (!oursFirst)
            reference.Run(target);
        if (!ours()) {
            state.SkipWithError("the paste left a photo out of the list or of its cache");
            break;
        }
        if (oursFirst)
            reference.Run(target);
        Settle(target);
        floors.push_back(DecodeFloor(natives, denominator, workers));
        state.SetIterationTime(done.back());
    }
    target.Restore();
    QGuiApplication::clipboard()->clear();
    if (returned.empty() || reference.totals.empty())
        return;
    state.counters["ratio_cp_save_return"] = Median(returned) / Median(reference.totals);
    state.counters["ratio_cp_save_settled"] = Median(done) / Median(reference.totals);
    state.counters["return_ms"] = Median(returned) * 1e3;
    state.counters["return_running_ms"] = Median(running) * 1e3;
    state.counters["return_queued_ms"] = Median(queued) * 1e3;
    state.counters["settled_ms"] = Median(done) * 1e3;
    reference.Report(state);
    state.counters["decode_floor_ms"] = Median(floors) * 1e3;
    state.counters["workers"] = workers;
    state.counters["denominator"] = denominator;
}

// The calling thread's own time on a core, which a loaded machine does not
// stretch, in seconds.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The longest gap of a 10 ms probe timer on the window's thread while work
// runs, and the longest time the thread itself ran on a core in one gap
// (LongestSlice()): the part of a stall that no free core would shorten.
class StallProbe {
public:
    double During(const std::function<void()>& work)
    {
        QTimer probe;
        probe.setInterval(10);
        QElapsedTimer clock;
        double last = 0, worst = 0;
        double lastCpu = ThreadCpuSeconds();
        slice_ = 0;
        const auto gapEnds = [&] {
            const double now = Seconds(clock), cpu = ThreadCpuSeconds();
            worst = std::max(worst, now - last);
            slice_ = std::max(slice_, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
        };
        QObject::connect(&probe, &QTimer::timeout, gapEnds);
        clock.start();
        probe.start();
        work();
        gapEnds();
        return worst;
    }
    double LongestSlice() const { return slice_; }

private:
    double slice_ = 0;
};

// The small pictures of the smallest case, made once.
QStringList SmallPictures(const QString& folder, int count)
{
    const QString native = Native(folder);
    QDir().mkpath(native);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("small_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!QFile::exists(native + "/" + name)) {
            QImage picture(1500, 1000, QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgb((x * 7 + i) & 255, (y * 3) & 255, (x ^ y) & 255));
            picture.save(native + "/" + name, "JPEG", 90);
        }
        paths << native + "/" + name;
    }
    return paths;
}

void BM_PasteStall(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window window;
    QString target = Target;
    QStringList natives;
    std::unique_ptr<TargetState> state500;
    if (count == PhotoCount) {
        MakeInputs(Door(*window.form).ShownCatalogue().ThumbCacheFolder);
        state500 = std::make_unique<TargetState>(Door(*window.form).ShownCatalogue().CacheFolderOf(Target));
        QDir(Native(Door(*window.form).ShownCatalogue().CacheFolderOf(Source))).removeRecursively();
        for (const QString& name : QDir(Native(Source)).entryList({"*.jpg"}, QDir::Files))
            natives << Native(Source) + "/" + name;
    } else {
        natives = SmallPictures(QStringLiteral("C:\\small\\"), count);
        target = QStringLiteral("C:\\smalltarget\\");
    }
    // The target as it was: the 2,000 with their cache, or empty.
    const auto restore = [&] {
        if (state500) {
            Settle(*state500);
            return;
        }
        QDir(Native(target)).removeRecursively();
        QDir().mkpath(Native(target));
        QDir(Native(Door(*window.form).ShownCatalogue().CacheFolderOf(target))).removeRecursively();
        ::sync();
    };
    QList<QUrl> urls;
    for (const QString& native : natives)
        urls << QUrl::fromLocalFile(native);
    StallProbe probe;
    std::vector<double> stalls, slices, idles, pastes, copies, running, queued;
    for (auto _ : state) {
        restore();
        window.Show(target);
        if (state500)
            Settle(*state500);
        // The probe's lateness with nothing else to do, for scale.
        idles.push_back(probe.During([] {
            QElapsedTimer idle;
            idle.start();
            while (!idle.hasExpired(200))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }));
        auto* data = new QMimeData;
        data->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(data);
        QElapsedTimer clock;
        clock.start();
        const auto [run, queue] = ThreadSchedule();
        stalls.push_back(probe.During([&] { window.form->ToolButton60Click(); }));
        slices.push_back(probe.LongestSlice());
        pastes.push_back(Seconds(clock));
        running.push_back(ThreadSchedule().first - run);
        queued.push_back(ThreadSchedule().second - queue);
        state.SetIterationTime(pastes.back());
        while (window.form->Timer1Enabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        restore();
        QStringList arguments{"--preserve=timestamps"};
        arguments << natives << Native(target);
        clock.start();
        QProcess::execute(QStringLiteral("cp"), arguments);
        copies.push_back(Seconds(clock));
    }
    restore();
    QGuiApplication::clipboard()->clear();
    state.counters["stall_ms"] = Median(stalls) * 1e3;
    state.counters["worst_stall_ms"] = *std::max_element(stalls.begin(), stalls.end()) * 1e3;
    state.counters["window_slice_ms"] = Median(slices) * 1e3;
    state.counters["idle_stall_ms"] = Median(idles) * 1e3;
    state.counters["paste_ms"] = Median(pastes) * 1e3;
    state.counters["cp_ms"] = Median(copies) * 1e3;
    state.counters["ratio_cp"] = Median(pastes) / Median(copies);
    // The window's thread through the paste: on a core, and ready but waiting
    // for one (on a busy machine the stalls are mostly that wait).
    state.counters["window_running_ms"] = Median(running) * 1e3;
    state.counters["window_queued_ms"] = Median(queued) * 1e3;
}

BENCHMARK(BM_CopyInto2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PasteInto2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_PasteFromFileManagerInto2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PasteStall)
    ->Arg(20)
    ->Arg(PhotoCount)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(SmokeOr<benchmark::IterationCount>(4, 1));

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const BenchDrives drives(Root);
    QApplication app(argc, argv);
    RegisterJPEGUnit();  // the photos' thumbnails are decoded, as in the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
