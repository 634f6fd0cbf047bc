// The full-screen viewer stepping onto a 6000 x 4000 camera-like JPEG: Next in
// a 1920 x 1080 viewer (the main list's focus and preview, the viewer's load
// and its first paint) beside libjpeg-turbo decoding that file at 1/2, the
// smallest DCT scale that still covers its fitted size of 1620 x 1080, in one
// run. The main window's preview lies behind the viewer and is not painted,
// so the shown picture is decoded once per step.

#include "bench/Smoke.h"
#include "bench/main/window/CameraFolderWindow.h"
#include "main/foldertree/ShellTree.h"
#include "main/preferences/Preferences.h"
#include "main/viewer/ViewForm.h"
#include "main/window/Unit1.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

const QSize Screen(1920, 1080);

// A drive C: holding C:\photos with two copies of the camera photo, the main
// window showing it and the viewer over it.
class ViewerOverPhotos : public CameraFolderWindow {
public:
    ViewerOverPhotos() : CameraFolderWindow({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")})
    {
        viewer = std::make_unique<TViewForm>(*form, *form, *form, *form);
        viewer->FormShow();
        viewer->resize(Screen);
        viewer->Image1->setGeometry(0, 0, Screen.width(), Screen.height());
        viewer->LoadBitmap();
    }
    ~ViewerOverPhotos()
    {
        bool canClose = true;
        viewer->FormCloseQuery(canClose);
    }

    std::unique_ptr<TViewForm> viewer;
};

void BM_ViewerNext6000x4000(benchmark::State& state)
{
    ViewerOverPhotos bench;
    QImage screen(Screen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bench.viewer->Next1Click();
        bench.viewer->Image1->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

void BM_LibjpegScaleHalf6000x4000(benchmark::State& state)
{
    const QByteArray native = CameraJpeg().toLocal8Bit();
    std::vector<unsigned char> row;
    for (auto _ : state) {
        LibjpegDecodeScaled(native, 2, row);
        benchmark::DoNotOptimize(row.data());
    }
}

}  // namespace

BENCHMARK(BM_LibjpegScaleHalf6000x4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ViewerNext6000x4000)->Unit(benchmark::kMillisecond)->MinTime(SmokeOr(2.0, 0.01));
