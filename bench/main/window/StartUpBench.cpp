// Start-up of the main window (creation with the album menus, then the
// deferred start-up that applies the settings) with a settings file of 3,600
// album items (200 in each category) beside the same start-up with none, in one
// run. The settings are read once per routine and looked up by key, so the
// items add only the menu entries they make.

#include "main/Preferences.h"
#include "main/Unit1.h"
#include "main/settings/Settings.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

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
        auto form = std::make_unique<TForm1>(QStringList());
        auto preferences = std::make_unique<TPreferencesForm>();
        form->show();
        form->FormActivate();
        form->Timer2Timer();
        benchmark::DoNotOptimize(form->UserAlbumItems(1).size());
        // Start-up ends here; taking the windows down is not part of it.
        state.PauseTiming();
        form.reset();
        preferences.reset();
        state.ResumeTiming();
    }
    state.counters["album items"] = double(state.range(0));
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(3600)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
