// The first visit of a folder: every thumbnail built and the cache saved, beside
// the same visit without workers (every entry rendered on the window's thread,
// as a build was before it had workers) and beside decoding and framing the
// same files in a loop without the window. Two folders, made once under /tmp
// and reused: 5,000 small pictures (100 x 100, half PNG, half JPEG) and 300
// camera-like 6000 x 4000 JPEGs with EXIF but no embedded thumbnail that differ
// from each other, the latter also beside `djpeg -scale 1/8` over the same
// files. A visit runs its ticks one after another (the build's own work) or on
// the 75 ms thumbnail timer through the event loop (what a user waits). The
// visits decode ahead on one worker per core but one (run under taskset for
// fewer cores). "peak_MB" is the process's peak resident memory during a
// figure, "start_MB" its resident memory when the figure starts.
//
// The revisit of the 5,000 pictures: the folder shown again from its cache,
// its first screenful of cells painted, in a process of its own, beside
// today's road that reads and re-frames every cell of the strip into memory
// at the visit ("RevisitAlternating"); and the whole program opening the
// folder beside gThumb browsing it ("RevisitBesideGthumb": each program run
// once to make its thumbnails, then timed until it settles, that is, until it
// has used no processor time for a second, with its peak resident memory).
// gThumb is skipped with a note when it is not installed ("apt-get install
// gthumb xvfb"); both programs then run on an Xvfb display of their own.
//
// On a machine others use too, compare only figures taken side by side: the
// "Alternating" figures run each visit as a process of its own, one after the
// other in rounds (djpeg, visit, visit without workers, again ...), and give
// the medians, each process's peak resident memory and processor time as the
// kernel counts them, the cores the visit had on average, and the ratios.

#include "CameraPhoto.h"
#include "formats/exif/ImgData.h"
#include "main/catalogue/Catalogue.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/forms/Timer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/FakeView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-visit");
constexpr int SmallCount = 5000;
constexpr int CameraCount = 300;
constexpr int Rounds = 3;

// 5,000 pictures of 100 x 100 with shapes and noise, alternately PNG and JPEG.
QString SmallFolder()
{
    QString native = Root + QStringLiteral("/small");
    if (QDir(native).entryList(QDir::Files).size() == SmallCount)
        return native;
    QDir(native).removeRecursively();
    QDir().mkpath(native);
    std::mt19937 random(7);
    for (int i = 0; i < SmallCount; ++i) {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(int(random() % 360), 120, 200));
        QPainter painter(&image);
        painter.setBrush(QColor::fromHsv(int(random() % 360), 200, 150));
        painter.drawEllipse(int(random() % 50), int(random() % 50), 40, 30);
        painter.end();
        for (int n = 0; n < 300; ++n)
            image.setPixel(int(random() % 100), int(random() % 100), random() | 0xFF000000u);
        const bool png = i % 2 == 0;
        image.save(native + QStringLiteral("/pic_%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(png ? "png" : "jpg"),
                   png ? "PNG" : "JPEG", png ? -1 : 90);
    }
    return native;
}

// A camera's EXIF block (make, model, date) with no second directory, so no
// embedded thumbnail: APP1 as it follows the start of the image.
QByteArray ExifWithoutThumbnail(int index)
{
    const QByteArray make("Pixcam\0", 7), model("Bench 6000\0", 11);
    const QByteArray date = QStringLiteral("2026:12:13 10:%1:00").arg(index % 60, 2, 10, QLatin1Char('0')).toLatin1()
        + QByteArray(1, '\0');
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    constexpr int Entries = 3;
    int data = 8 + 2 + Entries * 12 + 4;
    QByteArray directory(2, '\0'), values;
    qToLittleEndian<uint16_t>(Entries, directory.data());
    for (const auto& [tag, text] : {std::pair{0x010F, make}, {0x0110, model}, {0x0132, date}}) {
        QByteArray entry(12, '\0');
        qToLittleEndian<uint16_t>(uint16_t(tag), entry.data());
        qToLittleEndian<uint16_t>(2, entry.data() + 2);  // ASCII
        qToLittleEndian<uint32_t>(uint32_t(text.size()), entry.data() + 4);
        qToLittleEndian<uint32_t>(uint32_t(data + values.size()), entry.data() + 8);
        directory += entry;
        values += text;
    }
    directory += QByteArray(4, '\0');  // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff + directory + values;
    QByteArray segment("\xFF\xE1\0\0", 4);
    qToBigEndian<uint16_t>(uint16_t(payload.size() + 2), segment.data() + 2);
    return segment + payload;
}

// CameraCount camera-like photos, each the photo shifted sideways by its own
// amount and written at its own quality, so no two files hold the same data.
QString CameraFolder()
{
    QString native = Root + QStringLiteral("/camera-exif");
    if (QDir(native).entryList(QDir::Files).size() == CameraCount)
        return native;
    QDir(native).removeRecursively();
    QDir().mkpath(native);
    const QImage photo(CameraJpeg());
    QImage shifted(photo.size(), photo.format());
    const int rowBytes = int(photo.bytesPerLine());
    const int pixelBytes = photo.depth() / 8;
    for (int i = 0; i < CameraCount; ++i) {
        const int shift = (i * 97 % photo.width()) * pixelBytes;
        for (int y = 0; y < photo.height(); ++y) {
            const uchar* from = photo.constScanLine(y);
            uchar* to = shifted.scanLine(y);
            std::memcpy(to, from + shift, size_t(rowBytes - shift));
            std::memcpy(to + rowBytes - shift, from, size_t(shift));
        }
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        shifted.save(&jpeg, "JPEG", 75 + i % 20);
        QFile file(native + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return native;
        file.write(jpeg.data().left(2) + ExifWithoutThumbnail(i) + jpeg.data().mid(2));
    }
    return native;
}

// The peak resident memory starts again from the current one.
void ResetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// A figure of this process's memory ("VmHWM:" the peak, "VmRSS:" the current) in MB.
double MemoryMB(const QByteArray& key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The catalogue's view with Timer1 as the window has it: a 75 ms platform timer.
struct TimedView : FakeView {
    TTimer timer{75, false};
    void SetTimer1Enabled(bool enabled) override
    {
        FakeView::SetTimer1Enabled(enabled);
        timer.Enabled = enabled;
    }
    void Timer1TickSoon() override
    {
        FakeView::Timer1TickSoon();
        timer.TickSoon();
    }
};

// A first visit of the folder: no cache, every entry built with the given
// workers (state.range(0)), the cache saved.
void Visit(benchmark::State& state, const QString& native, bool onTimer)
{
    const QString folder = ToDrivePath(native) + QLatin1Char('\\');
    state.counters["start_MB"] = MemoryMB("VmRSS:");
    ResetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        TimedView view;
        Catalogue catalogue(view);
        catalogue.ThumbWorkers = int(state.range(0));
        catalogue.ExifThumbnail = ReadEmbeddedThumbnail;
        catalogue.ThumbCacheFolder = ToDrivePath(Root) + QStringLiteral("\\BaseThumbnail\\");
        catalogue.DeleteCacheFolder(catalogue.CacheFolderOf(folder));
        state.ResumeTiming();
        if (onTimer) {
            QEventLoop loop;
            view.timer.OnTimer = [&] {
                catalogue.Timer1Tick();
                if (!view.timer1)
                    loop.quit();
            };
            catalogue.LoadOrBuildFolder(folder, false);
            if (view.timer1)
                loop.exec();
        } else {
            catalogue.LoadOrBuildFolder(folder, false);
            while (view.timer1)
                catalogue.Timer1Tick();
        }
        state.PauseTiming();
        if (!catalogue.CacheIsCurrent(folder))
            state.SkipWithError("the visit left no current cache");
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = MemoryMB("VmHWM:");
}

// The floor: each file decoded and framed into its cell in a loop.
void DecodeAndFrame(benchmark::State& state, const QString& native)
{
    QStringList paths;
    for (const QString& name : QDir(native).entryList(QDir::Files, QDir::Name))
        paths << ToDrivePath(native + QLatin1Char('/') + name);
    state.counters["start_MB"] = MemoryMB("VmRSS:");
    ResetPeakMemory();
    for (auto _ : state) {
        FakeView view;
        Catalogue catalogue(view);
        catalogue.ExifThumbnail = ReadEmbeddedThumbnail;
        for (const QString& path : paths) {
            TBitmap cell;
            MakeBlankCell(cell, catalogue.Colours);
            catalogue.MakeThumbnail(path, cell);
            benchmark::DoNotOptimize(cell.ScanLine(0));
        }
    }
    state.counters["peak_MB"] = MemoryMB("VmHWM:");
}

// A process that ran to its end: its wall time, the processor time the
// kernel gave it (all its threads) and its peak resident memory.
struct Finished {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;
    double cores = 0;  // processor time per wall time
    double peakMB = 0;
    double ownPeakMB = 0;  // the "peak_MB" a benchmark run alone gave of itself
};

// Starts program with arguments and the environment with the given
// variables added, its output thrown away; 0 when it cannot start.
pid_t Spawn(const QByteArray& program, QList<QByteArray> arguments, const QList<QByteArray>& variables = {})
{
    arguments.prepend(program);
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QList<QByteArray> environment = variables;
    for (char** variable = environ; *variable; ++variable)
        environment.append(*variable);
    std::vector<char*> envp;
    for (QByteArray& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : 0;
}

// Runs program with arguments, its output thrown away, and waits for it.
Finished Run(const QByteArray& program, QList<QByteArray> arguments)
{
    QElapsedTimer wall;
    wall.start();
    const pid_t child = Spawn(program, std::move(arguments));
    Finished finished;
    if (child == 0)
        return finished;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return finished;
    finished.seconds = double(wall.nsecsElapsed()) / 1e9;
    finished.peakMB = double(usage.ru_maxrss) / 1024;
    for (const timeval& time : {usage.ru_utime, usage.ru_stime})
        finished.cpuSeconds += double(time.tv_sec) + double(time.tv_usec) / 1e6;
    finished.cores = finished.cpuSeconds / finished.seconds;
    finished.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return finished;
}

// `djpeg -scale 1/8` over every file of the folder, one after another, by one shell.
Finished DjpegEighth(const QString& native)
{
    return Run(
        "/bin/sh",
        {"-c", "for f in \"$0\"/*.jpg; do djpeg -scale 1/8 \"$f\" >/dev/null || exit 1; done", native.toLocal8Bit()});
}

// The benchmark named by filter run by this program in a process of its own:
// its time as it measured it (without the process's start), the kernel's peak.
Finished RunAlone(const QString& filter)
{
    QTemporaryFile json;
    if (!json.open())
        return {};
    Finished finished = Run(QCoreApplication::applicationFilePath().toLocal8Bit(),
                            {"--benchmark_filter=" + filter.toLocal8Bit(),
                             "--benchmark_out=" + json.fileName().toLocal8Bit(), "--benchmark_out_format=json"});
    const QJsonArray figures = QJsonDocument::fromJson(json.readAll()).object().value("benchmarks").toArray();
    if (figures.size() != 1 || figures[0].toObject().contains("error_occurred"))
        finished.ok = false;
    else
        finished.seconds = figures[0].toObject().value("real_time").toDouble() / 1000;  // in ms
    if (finished.ok)
        finished.ownPeakMB = figures[0].toObject().value("peak_MB").toDouble();
    return finished;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Rounds of the visit with workers, the visit without and, when asked, djpeg,
// each in a process of its own, one after another; medians and ratios.
void Alternating(benchmark::State& state, const QString& visit, const QString& native, bool djpeg)
{
    std::vector<double> djpegs, times, alone, peaks, alonePeaks, cpu, aloneCpu, cores;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            if (djpeg) {
                const Finished reference = DjpegEighth(native);
                if (!reference.ok)
                    return state.SkipWithError("djpeg failed");
                djpegs.push_back(reference.seconds);
            }
            const Finished workers = RunAlone(QStringLiteral("^%1/workers:-1/").arg(visit));
            const Finished none = RunAlone(QStringLiteral("^%1/workers:0/").arg(visit));
            if (!workers.ok || !none.ok)
                return state.SkipWithError("a visit failed");
            times.push_back(workers.seconds);
            peaks.push_back(workers.peakMB);
            alone.push_back(none.seconds);
            alonePeaks.push_back(none.peakMB);
            cpu.push_back(workers.cpuSeconds);
            aloneCpu.push_back(none.cpuSeconds);
            cores.push_back(workers.cores);
        }
    }
    state.counters["visit_s"] = Median(times);
    state.counters["no_workers_s"] = Median(alone);
    state.counters["visit_per_no_workers"] = Median(times) / Median(alone);
    // The processor time of the whole process (its start too), and how many
    // cores the visit had on average: a machine others keep busy gives the
    // session only its fair share, whatever the number of workers.
    state.counters["visit_cpu_s"] = Median(cpu);
    state.counters["no_workers_cpu_s"] = Median(aloneCpu);
    state.counters["visit_cores"] = Median(cores);
    state.counters["peak_MB"] = Median(peaks);
    state.counters["no_workers_peak_MB"] = Median(alonePeaks);
    state.counters["peak_per_no_workers"] = Median(peaks) / Median(alonePeaks);
    if (djpeg) {
        state.counters["djpeg_s"] = Median(djpegs);
        state.counters["visit_per_djpeg"] = Median(times) / Median(djpegs);
    }
}

// The 5,000 pictures with a current cache under Root.
QString SmallFolderWithCache(Catalogue& catalogue)
{
    QString folder = ToDrivePath(SmallFolder()) + QLatin1Char('\\');
    catalogue.ThumbCacheFolder = ToDrivePath(Root) + QStringLiteral("\\BaseThumbnail\\");
    if (!catalogue.CacheIsCurrent(folder)) {
        catalogue.LoadOrBuildFolder(folder, false);
        while (catalogue.ThumbnailBuildRunning())
            catalogue.Timer1Tick();
    }
    return folder;
}

// The rows a window of 1600 x 1000 shows at once, whose cells its first paint asks for.
constexpr int ScreenfulOfCells = 66;

// A revisit: the folder shown from its cache and its first screenful of cells
// painted; with state.range(0), every cell read and re-framed into memory
// besides, as today's road does at the visit.
void BM_SmallFolderRevisit(benchmark::State& state)
{
    FakeView view;
    Catalogue catalogue(view);
    const QString folder = SmallFolderWithCache(catalogue);
    catalogue.ClearCatalogue();
    view.ClearRows();
    state.counters["start_MB"] = MemoryMB("VmRSS:");
    ResetPeakMemory();
    for (auto _ : state) {
        if (catalogue.LoadOrBuildFolder(folder, false) != FolderShow::FromCache)
            return state.SkipWithError("the folder did not show from its cache");
        std::optional<StripCells::Hold> whole;
        if (state.range(0)) {
            whole.emplace(catalogue.Lists().strip);
            for (int i = 0; i < catalogue.Count(); ++i)
                benchmark::DoNotOptimize(catalogue.Lists().Cell(i));
        }
        TBitmap screen(140 * 11, 140 * 6, pf24bit);
        for (int row = 0; row < ScreenfulOfCells; ++row)
            if (TBitmap* cell = catalogue.Lists().Cell(row))
                screen.Canvas().Draw(140 * (row % 11), 140 * (row / 11), *cell);
        benchmark::DoNotOptimize(screen.ScanLine(0));
    }
    state.counters["peak_MB"] = MemoryMB("VmHWM:");
}

// Rounds of the revisit and of today's road, each in a process of its own.
void BM_SmallFolderRevisitAlternating(benchmark::State& state)
{
    {
        FakeView view;
        Catalogue catalogue(view);
        SmallFolderWithCache(catalogue);  // made here, so that no figure counts its making
    }
    std::vector<double> times, todays, peaks, todayPeaks;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            const Finished revisit = RunAlone(QStringLiteral("^BM_SmallFolderRevisit/today:0/"));
            const Finished today = RunAlone(QStringLiteral("^BM_SmallFolderRevisit/today:1/"));
            if (!revisit.ok || !today.ok)
                return state.SkipWithError("a revisit failed");
            times.push_back(revisit.seconds);
            todays.push_back(today.seconds);
            // Their own figures: a child's kernel count starts from this process's peak.
            peaks.push_back(revisit.ownPeakMB);
            todayPeaks.push_back(today.ownPeakMB);
        }
    }
    state.counters["revisit_s"] = Median(times);
    state.counters["today_s"] = Median(todays);
    state.counters["revisit_per_today"] = Median(times) / Median(todays);
    state.counters["peak_MB"] = Median(peaks);
    state.counters["today_peak_MB"] = Median(todayPeaks);
    state.counters["peak_per_today"] = Median(peaks) / Median(todayPeaks);
}

// Processor time the kernel gave a process so far, in clock ticks; -1 once it is gone.
long ProcessorTicks(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The fields after the name, which is in brackets: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1;
}

// A "/proc/<pid>/status" figure in MB.
double ProcessMB(pid_t pid, const QByteArray& key)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Ends a process this benchmark started, and waits for it.
void End(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int wait = 0; wait < 50; ++wait) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A program started, timed until it settles (no processor time for a second,
// at most two minutes), its peak resident memory then, and ended.
Finished UntilSettled(const QByteArray& program, const QList<QByteArray>& arguments, const QList<QByteArray>& variables)
{
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = Spawn(program, arguments, variables);
    Finished finished;
    if (pid == 0)
        return finished;
    long ticks = 0;
    qint64 lastWork = 0;
    while (wall.elapsed() < 120000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = ProcessorTicks(pid);
        if (now < 0)
            break;  // it ended by itself
        if (now != ticks) {
            ticks = now;
            lastWork = wall.elapsed();
        } else if (ticks > 0 && wall.elapsed() - lastWork > 1000) {
            finished.ok = true;
            break;
        }
    }
    finished.seconds = double(lastWork) / 1000;
    finished.cpuSeconds = double(ticks) / double(::sysconf(_SC_CLK_TCK));
    finished.peakMB = ProcessMB(pid, "VmHWM:");
    End(pid);
    return finished;
}

// The whole program opening the folder (as when started with its first
// picture), beside gThumb browsing it, on an Xvfb display of their own.
void BM_SmallFolderRevisitBesideGthumb(benchmark::State& state)
{
    const QString native = SmallFolder();
    const QByteArray pixvale
        = (QCoreApplication::applicationDirPath() + QStringLiteral("/../../../app/pixvale")).toLocal8Bit();
    if (::access(pixvale.constData(), X_OK) != 0)
        return state.SkipWithError("app/pixvale is not built beside the benchmarks");
    const bool gthumb = ::access("/usr/bin/gthumb", X_OK) == 0;
    if (!gthumb || ::access("/usr/bin/Xvfb", X_OK) != 0)
        state.SetLabel("gThumb skipped: apt-get install gthumb xvfb");
    const QString home = Root + QStringLiteral("/home");
    QDir().mkpath(home);
    const QByteArray display = ":" + QByteArray::number(90 + ::getpid() % 9);
    const pid_t xvfb = Spawn("/usr/bin/Xvfb", {display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
    if (xvfb == 0)
        return state.SkipWithError("Xvfb did not start");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const QList<QByteArray> common{"DISPLAY=" + display, "HOME=" + home.toLocal8Bit(),
                                   "XDG_CACHE_HOME=" + (home + QStringLiteral("/cache")).toLocal8Bit(),
                                   "XDG_CONFIG_HOME=" + (home + QStringLiteral("/config")).toLocal8Bit(),
                                   "QT_QPA_PLATFORM=xcb"};
    const QList<QByteArray> ours = common
        + QList<QByteArray>{"PIXVALE_DRIVES=C=" + Root.toLocal8Bit() + ":fixed",
                            "PIXVALE_APPDATA=" + (Root + QStringLiteral("/appdata")).toLocal8Bit()};
    const QByteArray first = (native + QStringLiteral("/pic_0000.png")).toLocal8Bit();
    std::vector<double> times, peaks, gthumbTimes, gthumbPeaks;
    for (auto _ : state) {
        // The first runs make the thumbnails each program keeps.
        UntilSettled(pixvale, {first}, ours);
        if (gthumb)
            UntilSettled("/usr/bin/gthumb", {native.toLocal8Bit()}, common);
        for (int round = 0; round < Rounds; ++round) {
            const Finished revisit = UntilSettled(pixvale, {first}, ours);
            if (!revisit.ok)
                break;
            times.push_back(revisit.seconds);
            peaks.push_back(revisit.peakMB);
            if (gthumb) {
                const Finished other = UntilSettled("/usr/bin/gthumb", {native.toLocal8Bit()}, common);
                if (other.ok) {
                    gthumbTimes.push_back(other.seconds);
                    gthumbPeaks.push_back(other.peakMB);
                }
            }
        }
    }
    End(xvfb);
    if (times.empty())
        return state.SkipWithError("Pixvale did not settle");
    state.counters["revisit_s"] = Median(times);
    state.counters["peak_MB"] = Median(peaks);
    if (!gthumbTimes.empty()) {
        state.counters["gthumb_s"] = Median(gthumbTimes);
        state.counters["gthumb_peak_MB"] = Median(gthumbPeaks);
        state.counters["peak_per_gthumb"] = Median(peaks) / Median(gthumbPeaks);
        state.counters["revisit_per_gthumb"] = Median(times) / Median(gthumbTimes);
    }
}

void BM_SmallFolderDecodeAndFrameLoop(benchmark::State& state) { DecodeAndFrame(state, SmallFolder()); }
void BM_SmallFolderFirstVisitTicks(benchmark::State& state) { Visit(state, SmallFolder(), false); }
void BM_SmallFolderFirstVisitOnTimer(benchmark::State& state) { Visit(state, SmallFolder(), true); }
void BM_CameraFolderDecodeAndFrameLoop(benchmark::State& state) { DecodeAndFrame(state, CameraFolder()); }
void BM_CameraFolderFirstVisitTicks(benchmark::State& state) { Visit(state, CameraFolder(), false); }
void BM_CameraFolderFirstVisitOnTimer(benchmark::State& state) { Visit(state, CameraFolder(), true); }

void BM_SmallFolderAlternating(benchmark::State& state)
{
    Alternating(state, QStringLiteral("BM_SmallFolderFirstVisitTicks"), SmallFolder(), false);
}

void BM_CameraFolderAlternating(benchmark::State& state)
{
    Alternating(state, QStringLiteral("BM_CameraFolderFirstVisitTicks"), CameraFolder(), true);
}

// The visits with one worker per core but one, and without workers.
void Workers(benchmark::internal::Benchmark* figure)
{
    figure->ArgName("workers")->Arg(Catalogue::OnePerCoreButOne)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_SmallFolderDecodeAndFrameLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SmallFolderFirstVisitTicks)->Apply(Workers)->Iterations(1);
BENCHMARK(BM_SmallFolderFirstVisitOnTimer)->Apply(Workers)->Iterations(1);
BENCHMARK(BM_SmallFolderAlternating)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SmallFolderRevisit)
    ->ArgName("today")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_SmallFolderRevisitAlternating)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SmallFolderRevisitBesideGthumb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CameraFolderDecodeAndFrameLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CameraFolderFirstVisitTicks)->Apply(Workers)->Iterations(1);
BENCHMARK(BM_CameraFolderFirstVisitOnTimer)->Apply(Workers)->Iterations(1);
BENCHMARK(BM_CameraFolderAlternating)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
