// gif_play_child still|play|qmovie FILE SECONDS: shows one GIF file in a
// fresh process for SECONDS and prints what it cost:
//   "peak_kb=<n> cpu_s=<s> wall_s=<s> frames=<n> indices_kb=<n>"
// peak_kb is the process's resident peak (VmHWM, its own memory only); cpu_s
// the processor time of all its threads while the file shows, wall_s that
// time on the clock, frames the frames shown meanwhile, indices_kb the
// frames' colour indexes as read.
//
// Roads: still and play load the file into the picture control as the preview
// pane does (by its extension, 640 x 360, stretched in proportion), the
// picture class animating it; qmovie plays it with a bare QMovie in a label of
// the same size.
#include "bench/acquire/PeakMemory.h"
#include "formats/gif/GifImage.h"
#include "formats/registration/Registration.h"
#include "platform/core/Paths.h"
#include "platform/forms/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int ShownWidth = 640, ShownHeight = 360;

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for seconds.
void Show(double seconds)
{
    QTimer::singleShot(int(seconds * 1000), qApp, &QCoreApplication::quit);
    QApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterPictureClasses();
    if (argc != 4) {
        std::fprintf(stderr, "usage: gif_play_child still|play|qmovie FILE SECONDS\n");
        return 2;
    }
    const QByteArray road = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    const double seconds = QByteArray(argv[3]).toDouble();
    int frames = 0;
    long indicesKb = 0;
    double processor = 0;
    QElapsedTimer clock;
    if (road == "qmovie") {
        QLabel label;
        label.resize(ShownWidth, ShownHeight);
        QMovie movie(path);
        movie.setScaledSize(QSize(ShownWidth, ShownHeight));
        QObject::connect(&movie, &QMovie::frameChanged, [&frames] { ++frames; });
        label.setMovie(&movie);
        label.show();
        processor = ProcessorSeconds();
        clock.start();
        movie.start();
        Show(seconds);
    } else if (road == "still" || road == "play") {
        TImage image;
        image.resize(ShownWidth, ShownHeight);
        image.Stretch = true;
        image.Picture.LoadFromFile(ToDrivePath(QFileInfo(path).absoluteFilePath()));
        auto* picture = dynamic_cast<TGIFImage*>(image.Picture.Graphic());
        if (!picture)
            return 1;
        for (int i = 0; i < picture->FrameList.Count(); ++i)
            indicesKb += long(picture->Frame(i)->PixelBytes() / 1024);
        picture->OnFrameShown = [&frames](void*) { ++frames; };
        image.show();
        processor = ProcessorSeconds();
        clock.start();
        Show(seconds);
    } else {
        std::fprintf(stderr, "unknown road %s\n", road.constData());
        return 2;
    }
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    processor = ProcessorSeconds() - processor;
    std::printf("peak_kb=%ld cpu_s=%.3f wall_s=%.3f frames=%d indices_kb=%ld\n", long(StatusBytes("VmHWM:") / 1024),
                processor, wall, frames, indicesKb);
    return 0;
}
