// The sheet of "Create Image List" from 20 camera-like 6000 x 4000 JPEGs,
// 2000 pixels wide (400 in the smoke run) in 4 columns of 5 rows (cells of
// 500 x 500, each photo fitted to 500 x 333), beside libjpeg-turbo decoding the
// same 20 files at 1/8, the smallest DCT scale that still covers that size, in
// one run.

#include "bench/Smoke.h"
#include "bench/main/window/CameraFolderWindow.h"
#include "editing/masks/ImgListForm.h"
#include "main/foldertree/ShellTree.h"
#include "main/preferences/Preferences.h"
#include "main/window/Unit1.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kPhotos = 20;

// C:\photos with the photos, all selected in the main window, all on the
// dialog's line.
class SheetOfPhotos : public CameraFolderWindow {
public:
    SheetOfPhotos() : CameraFolderWindow(Numbered(kPhotos))
    {
        SelectAll();
        dialog = std::make_unique<TImgListForm>();
        dialog->UseDoors(*form, *form);
        dialog->FormShow();
        dialog->Edit1->setText(SmokeOr(QStringLiteral("2000"), QStringLiteral("400")));
        dialog->BitBtn2Click();  // Add All: 4 x 5
    }

    std::unique_ptr<TImgListForm> dialog;
};

void BM_ImageListSheet20Photos(benchmark::State& state)
{
    SheetOfPhotos bench;
    for (auto _ : state) {
        const TBitmap sheet = RenderImageSheet(*bench.form, *bench.form, *bench.form, *bench.dialog);
        benchmark::DoNotOptimize(sheet.ScanLine(0));
    }
}

void BM_LibjpegScaleEighth20Photos(benchmark::State& state)
{
    const QByteArray native = CameraJpeg().toLocal8Bit();
    std::vector<unsigned char> row;
    for (auto _ : state) {
        for (int i = 0; i < kPhotos; ++i)
            LibjpegDecodeScaled(native, 8, row);
        benchmark::DoNotOptimize(row.data());
    }
}

}  // namespace

BENCHMARK(BM_LibjpegScaleEighth20Photos)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImageListSheet20Photos)->Unit(benchmark::kMillisecond)->MinTime(SmokeOr(2.0, 0.01));
