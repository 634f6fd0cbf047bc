// Start-up of the main window (creation, then the deferred start-up) with the
// internet search window created after it, as the program creates it, beside
// the same start-up without it, in turns within each iteration. The counter
// "with_vs_without" is the start-up with the search window over the one
// without: the window's controls and the browser engine come with its first
// show, so the window adds only its title and size.

#include "acquire/internet/InternetSearchForm.h"
#include "bench/Smoke.h"
#include "main/preferences/Preferences.h"
#include "main/window/Unit1.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Drive C: and the data folder in a temporary folder, with no settings file.
class DataFolder {
public:
    DataFolder()
    {
        qputenv("PIXVALE_DRIVES", "C=" + QFile::encodeName(dir_.path()) + ":fixed");
        qputenv("PIXVALE_APPDATA", QFile::encodeName(dir_.path() + "/appdata"));
        Drives::Reload();
        QDir().mkpath(dir_.path() + "/appdata/Pixvale");
    }

private:
    QTemporaryDir dir_;
};

// One start-up; returns its time in nanoseconds. The windows are taken down
// after the clock stops.
qint64 StartUp(bool withSearchWindow)
{
    QElapsedTimer clock;
    clock.start();
    UserPreferences preferred;
    auto form = std::make_unique<TForm1>(QStringList(), preferred);
    std::unique_ptr<TInternetSearchForm> search;
    if (withSearchWindow)
        search = std::make_unique<TInternetSearchForm>();
    auto preferences = std::make_unique<TPreferencesForm>(form.get());
    form->show();
    form->FormActivate();
    form->Timer2Timer();
    const qint64 elapsed = clock.nsecsElapsed();
    benchmark::DoNotOptimize(search.get());
    return elapsed;
}

void BM_StartUpWithSearchWindow(benchmark::State& state)
{
    const DataFolder data;
    qint64 with = 0;
    qint64 without = 0;
    for (auto _ : state) {
        without += StartUp(false);
        with += StartUp(true);
    }
    state.counters["with_vs_without"] = double(with) / double(without);
}
BENCHMARK(BM_StartUpWithSearchWindow)->Unit(benchmark::kMillisecond)->MinTime(SmokeOr(3.0, 0.01));

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
