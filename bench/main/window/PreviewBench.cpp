// The preview pane (an 800 x 600 picture control, stretching) showing a
// 6000 x 4000 24-bit picture: a repaint of the unchanged picture beside a pane
// that paints a cached pixmap of its size, and the first paint beside Qt's
// smooth scaling of the picture to the size it is shown at.

#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"

#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

constexpr int Width = 6000, Height = 4000;
const QSize Pane(800, 600);

std::unique_ptr<TBitmap> MakePicture()
{
    auto bitmap = std::make_unique<TBitmap>(Width, Height, pf24bit);
    for (int y = 0; y < Height; ++y) {
        uint8_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < Width; ++x) {
            row[3 * x] = uint8_t(x / 24);
            row[3 * x + 1] = uint8_t(y / 16);
            row[3 * x + 2] = uint8_t(x ^ y);
        }
    }
    return bitmap;
}

struct PreviewPane {
    TImage control;
    TBitmap* picture = nullptr;
    QImage screen{Pane, QImage::Format_ARGB32_Premultiplied};
    PreviewPane()
    {
        control.resize(Pane);
        control.Stretch = true;
        control.Background = Qt::white;
        auto owned = MakePicture();
        picture = owned.get();
        control.Picture.SetGraphic(std::move(owned));
    }
    void Paint() { control.render(&screen); }
};

PreviewPane& Preview()
{
    static PreviewPane pane;
    return pane;
}

// A pane that paints a pixmap of its own size.
class PixmapPane : public QWidget {
public:
    QPixmap pixmap;
    PixmapPane()
    {
        resize(Pane);
        QImage image(Pane, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        pixmap = QPixmap::fromImage(image);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, pixmap); }
};

void BM_PreviewRepaintUnchanged24MP(benchmark::State& state)
{
    PreviewPane& pane = Preview();
    pane.Paint();
    for (auto _ : state) {
        pane.Paint();
        benchmark::DoNotOptimize(pane.screen.constBits());
    }
}

void BM_PaintCachedPanePixmap(benchmark::State& state)
{
    PixmapPane pane;
    QImage screen(Pane, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        pane.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

// Every round the picture changes (a writable scan line), so it is scaled anew.
void BM_PreviewFirstPaint24MP(benchmark::State& state)
{
    PreviewPane& pane = Preview();
    for (auto _ : state) {
        pane.picture->ScanLine(0)[0] ^= 1;
        pane.Paint();
        benchmark::DoNotOptimize(pane.screen.constBits());
    }
}

void BM_QtSmoothScale24MP(benchmark::State& state)
{
    const QImage picture = Preview().picture->RowImage().convertToFormat(QImage::Format_RGB32);
    const TRect dest = Preview().control.DestRect();
    for (auto _ : state) {
        const QImage scaled
            = picture.scaled(dest.Width(), dest.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}

}  // namespace

BENCHMARK(BM_PaintCachedPanePixmap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewRepaintUnchanged24MP)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtSmoothScale24MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFirstPaint24MP)->Unit(benchmark::kMillisecond);
