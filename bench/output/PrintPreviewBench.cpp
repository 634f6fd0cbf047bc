// The preview of "Print Image(s)" with 50 camera-like 6000 x 4000 JPEGs on one
// page (five columns of ten): the first redraw after the window opened reads
// the pictures at the DCT scale that covers their cells; a second redraw of
// the same page ("View margin" toggled) draws them from what the window kept.
// The counter "ratio" is the second redraw's time over the first's, both in
// the same iteration (the window's own show reads the first picture before
// them, so the first redraw reads 49).

#include "bench/main/window/CameraFolderWindow.h"
#include "output/print/PrintImageForm.h"
#include "platform/print/Printer.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

constexpr int kPhotos = 50;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// C:\photos with the photos, all selected in the main window, beside the
// print window.
class PageOfPhotos : public CameraFolderWindow {
public:
    PageOfPhotos() : CameraFolderWindow(Numbered(kPhotos))
    {
        SelectAll();
        Printer().SetPdfFile(Folder() + QStringLiteral("/print.pdf"));
        window = std::make_unique<TPrintImageForm>();
        window->UseDoors(*form);
        window->EnsureContents();
    }

    std::unique_ptr<TPrintImageForm> window;
};

void BM_PrintPreviewSecondRedraw50Photos(benchmark::State& state)
{
    PageOfPhotos bench;
    TPrintImageForm& window = *bench.window;
    double first = 0, second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.FormClose();
        window.FormShow();  // one picture a page
        {
            const QSignalBlocker quiet1(window.UpDown1), quiet2(window.UpDown2);
            window.UpDown1->setValue(10);
            window.UpDown2->setValue(5);
        }
        window.UpDown2Click();  // sets the columns from the spin box...
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        window.UpDown1Click();  // ...and this redraw reads the page: ten rows of five
        first += Seconds(start);
        start = Clock::now();
        window.CheckBox1->toggle();
        second += Seconds(start);
    }
    state.counters["first_ms"] = first * 1000 / double(state.iterations());
    state.counters["second_ms"] = second * 1000 / double(state.iterations());
    state.counters["ratio"] = second / first;
}

}  // namespace

BENCHMARK(BM_PrintPreviewSecondRedraw50Photos)->Unit(benchmark::kMillisecond)->Iterations(3);
