// "Save To..." of a 1200-dpi scan as BMP, JPEG, PNG and TIFF: the command from
// the dialog's close to the new entry shown in the preview, each case in a
// process of its own (so that no memory kept from another case serves it).
// The counter "peak_per_picture" is that process's peak memory during the
// command (the scan included, everything held before it left out: the
// kernel's high-water mark, reset just before the command) over the scan's
// own bytes; at most 3 is the aim. The 25 mm case is the smallest, for a
// quick start.

#include "acquire/view/ImageView.h"
#include "acquire/window/AcquireCommands.h"
#include "acquire/window/GetDeskTopForm.h"
#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"
#include "bench/acquire/PeakMemory.h"
#include "bench/main/window/BenchWindow.h"
#include "main/dialogs/DialogShared.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/twain/ScriptedSource.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-scansave");
const QString Shown = QStringLiteral("C:\\shown\\");
const QString Other = QStringLiteral("C:\\other\\");
constexpr int Dpi = 1200;

struct Window : BenchWindow {
    // A scanner is there, so that the dialog offers "Save To...".
    twain::test::ScopedSources sources{{twain::test::ThreeStrips("Flatbed", {})}};
    std::unique_ptr<TScanForm> scan = std::make_unique<TScanForm>();
    TPasteClipboardForm paste;
    TGetDeskTopForm screenshot;

    Window()
    {
        QDir().mkpath(ToNativePath(Shown));
        QDir().mkpath(ToNativePath(Other));
        AttachAcquireCommands(*form, {paste, *scan, screenshot});
        Show(Shown, Other);
    }
};

// The scan: side x side millimetres at 1200 dpi, every byte written (a
// gradient), so that its memory is all resident before the command.
void MakeScan(TScanForm& dialog, int side)
{
    dialog.ProposeName(QStringLiteral("Image"));
    TBitmap& picture = dialog.ScannedPicture();
    picture = TBitmap();
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(side, side);
    for (int y = 0; y < side; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < 3 * side; ++x)
            row[x] = uint8_t(x + y);
    }
    dialog.ImageView1->SetDpi(Dpi, Dpi);
}

// One save, in the process of its own that runs it: drive C: in a new folder
// under Root, the window made, the scan made, then the command. Prints the peak per picture.
int SaveOnce(int argc, char** argv, int millimetres, int extension)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drives of its own, so that nothing an earlier case wrote is met.
    QDir().mkpath(Root);
    const QTemporaryDir root(Root + QStringLiteral("/case-XXXXXX"));
    const BenchDrives drives(root.path());
    QApplication app(argc, argv);
    RegisterPictureClasses();
    Window window;
    const int side = int(std::nearbyint(millimetres / 25.4 * Dpi));
    const double bytes = 3.0 * side * side;
    const QDir shown(ToNativePath(Shown));
    MakeScan(*window.scan, side);
    window.dialogs->OnFormOf<TScanForm>([extension](TScanForm& f) {
        f.ComboBox1->setCurrentIndex(extension);
        f.BitBtn2->click();
    });
    window.ChooseFolder(Shown);
    ResetPeak();
    const double before = StatusBytes("VmRSS:");
    window.form->RunCommand(QStringLiteral("ToolButton50Click"));
    const double peak = (StatusBytes("VmHWM:") - before + bytes) / bytes;
    if (!shown.exists(QStringLiteral("Image") + FileExtensionOf(extension)))
        return 1;
    std::printf("%f\n", peak);
    return 0;
}

void BM_SaveScan(benchmark::State& state)
{
    const QStringList arguments{QStringLiteral("--save-once"), QString::number(state.range(0)),
                                QString::number(state.range(1))};
    double peak = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        child.waitForFinished(-1);
        bool ok = false;
        peak = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (child.exitCode() != 0 || !ok)
            state.SkipWithError("the scan was not saved");
    }
    const double side = std::nearbyint(double(state.range(0)) / 25.4 * Dpi);
    state.counters["peak_per_picture"] = peak;
    state.counters["picture_MB"] = 3.0 * side * side / 1e6;
}
// Millimetres, then the extension's index: 0 ".bmp", 1 ".jpg", 3 ".png", 6 ".tif".
BENCHMARK(BM_SaveScan)
    ->Args({25, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({100, 3})
    ->Args({100, 6})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--save-once") == 0)
        return SaveOnce(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
