// The histogram window opened on 1,000 selected entries (their thumbnails
// prepared, counted and listed, the items shown first drawn) beside counting
// the same 1,000 cells' histograms without drawing, in one run: the window is
// to stay within twice the count.

#include "bench/Smoke.h"
#include "editing/colour/GistogrammForm.h"
#include "editing/pixels/Histogram.h"
#include "main/catalogue/ThumbCell.h"
#include "main/preferences/Preferences.h"
#include "main/window/Unit1.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "tests/main/window/MainDoor.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int Entries = SmokeOr(1000, 20);

// A main window whose catalogue holds 1,000 cells (20 in the smoke run) of
// 128 x 96 pictures, all selected, and the histogram window.
class SelectedCells {
public:
    SelectedCells()
    {
        qputenv("PIXVALE_DRIVES", "C=" + QFile::encodeName(dir_.path()) + ":fixed");
        qputenv("PIXVALE_APPDATA", QFile::encodeName(dir_.path() + "/appdata"));
        Drives::Reload();
        form = std::make_unique<TForm1>(QStringList(), preferred);
        preferences = std::make_unique<TPreferencesForm>(form.get());
        window = std::make_unique<TGistogrammForm>();
        window->UseDoors(*form);
        for (int i = 0; i < Entries; ++i) {
            TBitmap picture(128, 96, pf24bit);
            for (int y = 0; y < 96; ++y) {
                uint8_t* row = picture.ScanLine(y);
                for (int x = 0; x < 128 * 3; ++x)
                    row[x] = uint8_t(x * 3 + y * 5 + i);
            }
            auto cell = std::make_shared<TBitmap>(134, 134);
            MakeBlankCell(*cell, Door(*form).ShownCatalogue().Colours);
            DrawFramedCentred(*cell, picture, Door(*form).ShownCatalogue().Colours);
            const QString name = QStringLiteral("p%1.bmp").arg(i);
            Door(*form).ShownCatalogue().Lists().slBitMap.AddObject(name, cell);
            form->AddRow(name);
            form->SetRowSelected(i, true);
        }
    }

    QTemporaryDir dir_;
    UserPreferences preferred;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TPreferencesForm> preferences;
    std::unique_ptr<TGistogrammForm> window;
};

void BM_CountThousandCells(benchmark::State& state)
{
    const SelectedCells cells;  // made and destroyed while the application lives
    const FolderCatalogue& lists = Door(*cells.form).ShownCatalogue().Lists();
    Histograms counted;
    for (auto _ : state) {
        for (int i = 0; i < Entries; ++i)
            CountHistograms(*lists.Cell(i), 20, 4, counted);
        benchmark::DoNotOptimize(counted.Grey.data());
    }
}

void BM_OpenHistogramOnThousandEntries(benchmark::State& state)
{
    const SelectedCells cells;
    TGistogrammForm& window = *cells.window;
    for (auto _ : state) {
        window.FormShow();
        // The items the window shows first (two columns of a thumbnail above its chart).
        for (int item = 0; item < 4; ++item)
            benchmark::DoNotOptimize(window.ItemBitmap(item));
        bool canClose = true;
        window.FormCloseQuery(canClose);
    }
}

}  // namespace

BENCHMARK(BM_CountThousandCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenHistogramOnThousandEntries)->Unit(benchmark::kMillisecond);
