// Start-up of the main window (creation with the album menus, then the
// deferred start-up that applies the settings) with a settings file of 3,600
// album items (200 in each category) beside the same start-up with none, in one
// run. The settings are read once per routine and looked up by key, so the
// items add only the menu entries they make.
// And the program's whole start-up as a user waits for it, from the process's
// start to the main window's first paint (the splash and every window in its
// order), beside a bare Qt program with one list widget from its start to its
// first paint, each a process of its own, taking turns; "ratio" is the median
// of ours over the median of the bare program's. Both processes end right after
// their first paint without taking their windows down (the same call in both),
// so each figure runs from the process's start to its first paint.

#include "app/ProgramWindows.h"
#include "bench/Smoke.h"
#include "bench/main/window/FirstPaint.h"
#include "bench/main/window/Median.h"
#include "main/preferences/Preferences.h"
#include "main/settings/Settings.h"
#include "main/window/Unit1.h"
#include "platform/core/Paths.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// A drive C: and the data folder in a temporary folder, with a settings file of
// the given number of album items.
class DataFolder {
public:
    explicit DataFolder(int albumItems)
    {
        qputenv("PIXVALE_DRIVES", "C=" + QFile::encodeName(dir_.path()) + ":fixed");
        qputenv("PIXVALE_APPDATA", QFile::encodeName(dir_.path() + "/appdata"));
        Drives::Reload();
        QDir().mkpath(dir_.path() + "/appdata/Pixvale");
        QByteArray text = "[Preferences]\r\nSaveManager=1\r\nTime=9\r\nFontSize=10\r\n\r\n[Show]\r\nTabs=1\r\n";
        const int perCategory = albumItems / Settings::CategoryCount;
        for (int n = 1; n <= Settings::CategoryCount && perCategory > 0; ++n) {
            QByteArray captions = "\r\n[PP" + QByteArray::number(n) + "]\r\n";
            QByteArray images = "\r\n[PP" + QByteArray::number(n) + "Image]\r\n";
            for (int i = 0; i < perCategory; ++i) {
                const QByteArray caption = "Album " + QByteArray::number(n) + "-" + QByteArray::number(i);
                captions += caption + "=" + caption + "\r\n";
                images += caption + "=" + QByteArray::number(i % 12) + "\r\n";
            }
            text += captions + images;
        }
        QFile file(dir_.path() + "/appdata/Pixvale/VazivEvurude.ini");
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

private:
    QTemporaryDir dir_;
};

void BM_StartUp(benchmark::State& state)
{
    const DataFolder data(int(state.range(0)));
    for (auto _ : state) {
        UserPreferences preferred;
        auto form = std::make_unique<TForm1>(QStringList(), preferred);
        auto preferences = std::make_unique<TPreferencesForm>(form.get());
        form->show();
        form->FormActivate();
        form->Timer2Timer();
        benchmark::DoNotOptimize(Control<QMenu>(*form, "PopupMenu2")->actions().size());
        // Start-up ends here; taking the windows down is not part of it.
        state.PauseTiming();
        form.reset();
        preferences.reset();
        state.ResumeTiming();
    }
    state.counters["album items"] = double(state.range(0));
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(3600)->Unit(benchmark::kMillisecond)->MinTime(SmokeOr(2.0, 0.01));

// What the main routine does, until the main window has painted: the child
// process of the figure below.
int ProgramToFirstPaint(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    PrepareApplication();
    ProgramWindows windows;
    windows.ShowSplash();
    TForm1* mainWindow = windows.CreateAll({});
    mainWindow->IsMainForm = true;
    FirstPaint painted(mainWindow);
    mainWindow->show();
    mainWindow->activateWindow();
    painted.Wait();
    FirstPaint::EndProcess();
}

// Seconds from a process's start to its end (its first paint).
double RunToEnd(const QString& program, const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

void BM_ProgramStartUpBesideBareWindow(benchmark::State& state)
{
    const DataFolder data(0);
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QFileInfo(self).dir().filePath(QStringLiteral("bench_bare_window"));
    const QStringList child{QStringLiteral("--first-paint")};
    RunToEnd(self, child);  // the first run reads the libraries and fonts from the disk
    RunToEnd(bare, {});
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        ours.push_back(RunToEnd(self, child));
        theirs.push_back(RunToEnd(bare, {}));
        if (ours.back() < 0 || theirs.back() < 0)
            return state.SkipWithError("a start-up failed");
        state.SetIterationTime(ours.back());
    }
    state.counters["ratio"] = Median(ours) / Median(theirs);
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["bare_ms"] = Median(theirs) * 1e3;
}
BENCHMARK(BM_ProgramStartUpBesideBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the run names a platform (QT_QPA_PLATFORM=xcb under xvfb-run).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && QByteArray(argv[1]) == "--first-paint")
        return ProgramToFirstPaint(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
