// "Acquire..." of a 200 x 200 mm colour scan from SANE's test device, the
// dialog shown: the scan with "Real time image display" on beside the same
// scan with it off, and beside scanimage writing the device's scan to a file,
// in the same rounds (each once per round). Counters: the medians in seconds
// and "on_per_off" (at most 1.5 is the aim). After the rounds, the scan in the
// view is painted at zoom x1 and at x16: "zoom16_per_zoom1" is the process's
// peak memory while painting at x16 over the peak while painting at x1 (at
// most 1.2). The 50-dpi case is the smallest, for a quick start; the 600-dpi
// case is the one measured.

#include "acquire/view/ImageView.h"
#include "acquire/window/AcquireCommands.h"
#include "acquire/window/GetDeskTopForm.h"
#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"
#include "bench/acquire/PeakMemory.h"
#include "bench/main/window/BenchWindow.h"
#include "bench/main/window/Median.h"
#include "platform/core/Paths.h"
#include "platform/twain/window/SourceForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstring>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-scanview");
const QString Shown = QStringLiteral("C:\\shown\\");
const QString Other = QStringLiteral("C:\\other\\");

double Seconds(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e9; }

// SANE's test device scanning 200 x 200 mm of its colour pattern, at once.
QString SaneConfig()
{
    const QString folder = Root + QStringLiteral("/sane");
    QDir().mkpath(folder);
    QFile dll(folder + QStringLiteral("/dll.conf"));
    dll.open(QIODevice::WriteOnly | QIODevice::Truncate);
    dll.write("test\n");
    QFile test(folder + QStringLiteral("/test.conf"));
    test.open(QIODevice::WriteOnly | QIODevice::Truncate);
    test.write("number_of_devices 1\ntest-picture \"Color pattern\"\ntl_x 0.0\ntl_y 0.0\nbr_x 200.0\nbr_y 200.0\n");
    return folder;
}

struct Window : BenchWindow {
    std::unique_ptr<TScanForm> scan = std::make_unique<TScanForm>();
    TPasteClipboardForm paste;
    TGetDeskTopForm screenshot;

    Window()
    {
        QDir().mkpath(ToNativePath(Shown));
        QDir().mkpath(ToNativePath(Other));
        InstallSourceDialog();
        AttachAcquireCommands(*form, {paste, *scan, screenshot});
        Show(Shown, Other);
    }

    // One scan at dpi in colour with the real-time display on or off, the
    // dialog shown and closed after it; the seconds the scan took.
    double Acquire(int dpi, bool realTime, const std::function<void(TScanForm&)>& after = {})
    {
        double seconds = 0;
        dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
            f.show();
            f.CheckBox3->setChecked(realTime);
            QElapsedTimer clock;
            clock.start();
            f.BitBtn3->click();
            seconds = Seconds(clock);
            if (after)
                after(f);
            f.BitBtn1->click();
        });
        dialogs->OnFormOf<TSourceForm>([dpi](TSourceForm& f) {
            f.ModeBox->setCurrentIndex(2);
            f.DepthBox->setCurrentIndex(f.DepthBox->findData(8));
            f.ResolutionBox->setCurrentIndex(f.ResolutionBox->findData(dpi));
            f.ScanButton->click();
        });
        form->RunCommand(QStringLiteral("ToolButton50Click"));
        return seconds;
    }
};

std::unique_ptr<Window> TheWindow;

double ScanImage(int dpi)
{
    QProcess process;
    process.setStandardOutputFile(Root + QStringLiteral("/scanimage.pnm"));
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("scanimage"),
                  {QStringLiteral("-d"), QStringLiteral("test:0"), QStringLiteral("--mode"), QStringLiteral("Color"),
                   QStringLiteral("--depth"), QStringLiteral("8"), QStringLiteral("--resolution"),
                   QString::number(dpi)});
    process.waitForFinished(-1);
    return Seconds(clock);
}

// The process's peak while the view is painted at zoom.
double PaintPeak(TScanForm& dialog, double zoom)
{
    dialog.ImageView1->SetZoom(1);
    QCoreApplication::processEvents();
    ResetPeak();
    dialog.ImageView1->SetZoom(zoom);
    dialog.ImageView1->widget()->repaint();
    QCoreApplication::processEvents();
    return StatusBytes("VmHWM:");
}

void BM_ScanDisplay(benchmark::State& state)
{
    Window& window = *TheWindow;
    const int dpi = int(state.range(0));
    std::vector<double> on, off, tool;
    for (auto _ : state) {
        tool.push_back(ScanImage(dpi));
        off.push_back(window.Acquire(dpi, false));
        on.push_back(window.Acquire(dpi, true));
    }
    double zoom1 = 0, zoom16 = 0, width = 0;
    window.Acquire(dpi, false, [&](TScanForm& f) {
        width = f.ImageView1->ViewPicture().Width();
        zoom1 = PaintPeak(f, 1);
        zoom16 = PaintPeak(f, 16);
        f.ImageView1->SetZoom(1);
    });
    state.counters["width"] = width;
    state.counters["on_s"] = Median(on);
    state.counters["off_s"] = Median(off);
    state.counters["scanimage_s"] = Median(tool);
    state.counters["on_per_off"] = Median(on) / Median(off);
    state.counters["zoom16_per_zoom1"] = zoom16 / zoom1;
}
BENCHMARK(BM_ScanDisplay)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanDisplay)->Arg(600)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("SANE_CONFIG_DIR", SaneConfig().toLocal8Bit());
    return RunWindowBenchmarks(argc, argv, Root, TheWindow);
}
