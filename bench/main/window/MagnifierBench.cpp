// Press-to-magnify on the preview of a 24-megapixel camera JPEG (an 800 x 600
// pane, already painted at its reduced size) beside libjpeg's own full-size
// decode of the file: the press costs about one decode and no more.

#include "bench/main/catalogue/CameraPhoto.h"
#include "main/viewer/Magnifier.h"
#include "platform/core/Streams.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Jpeg.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

const QSize Pane(800, 600);

void BM_PressMagnifyCameraJpeg(benchmark::State& state)
{
    QFile file(CameraJpeg());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no camera photo");
        return;
    }
    const QByteArray bytes = file.readAll();
    TImage image;
    image.resize(Pane);
    QImage screen(Pane, QImage::Format_ARGB32_Premultiplied);
    TMagnifier magnifier;
    for (auto _ : state) {
        state.PauseTiming();
        auto jpeg = std::make_unique<TJPEGImage>();
        TMemoryStream stream(bytes);
        jpeg->LoadFromStream(stream);
        image.Picture.SetGraphic(std::move(jpeg));
        image.Stretch = true;
        image.render(&screen);  // the preview as shown before the press
        state.ResumeTiming();
        magnifier.Press(image, Pane.width() / 2, Pane.height() / 2, Pane);
        state.PauseTiming();
        magnifier.EndPan(image);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PressMagnifyCameraJpeg)->Unit(benchmark::kMillisecond);

void BM_LibjpegFullDecodeCameraJpeg(benchmark::State& state)
{
    const QByteArray native = QFile::encodeName(CameraJpeg());
    std::vector<unsigned char> row;
    for (auto _ : state) {
        LibjpegDecodeScaled(native, 1, row);
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_LibjpegFullDecodeCameraJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
