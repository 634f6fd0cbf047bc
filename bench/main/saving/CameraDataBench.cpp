// An edit's Overwrite of a 6000 x 4000 JPEG (the argument is its width; the
// run at 600 x 400, the camera photo's top left corner, only shows that the
// road still runs): the save that carries the
// source's camera data over (the blocks read from the file, the EXIF block
// fitted to the picture, both put into the file written) beside the same save
// without it, in the same iteration, each going first every other time. The
// counter "vs_plain" is the first over
// the second. The camera data is a camera's (EXIF with GPS and a thumbnail)
// with an IPTC block added by exiftool.

#include "bench/main/catalogue/CameraPhoto.h"
#include "formats/exif/CameraData.h"
#include "main/saving/SaveByExtension.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

const QString Sample = QStringLiteral("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg");
const QString Folder = QStringLiteral("/tmp/pixvale-bench-camera");

// The 24 MP picture, or its top left corner of the width given, saved with
// the camera photo's blocks, as an edit saves it: the file an edit starts from.
QString SourcePhoto(int width)
{
    QDir().mkpath(Folder);
    const QString tagged = Folder + QStringLiteral("/tagged.jpg");
    QFile::remove(tagged);
    QFile::copy(Sample, tagged);
    QProcess::execute(QStringLiteral("exiftool"),
                      {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                       QStringLiteral("-IPTC:Keywords=Harbour"), tagged});
    const CameraData camera = ReadCameraData(ToDrivePath(tagged));
    TBitmap big;
    if (width < 6000) {  // the corner alone: a sanitizer build refuses a 24 MP picture
        QImageReader reader(CameraJpeg());
        reader.setClipRect(QRect(0, 0, width, width * 2 / 3));
        big.FromQImage(reader.read().convertToFormat(QImage::Format_RGB888));
        big.SetPixelFormat(pf24bit);
    } else {
        TPicture picture;
        picture.LoadFromFile(ToDrivePath(CameraJpeg()));
        big = dynamic_cast<TJPEGImage&>(*picture.Graphic()).Bitmap();
    }
    SaveOptions carrying;
    carrying.Camera = &camera;
    const QString source = Folder + QStringLiteral("/source.jpg");
    SaveBitmapByExtension(big, ToDrivePath(source), carrying);
    return source;
}

void BM_OverwriteKeepingCameraData(benchmark::State& state)
{
    if (!QFile::exists(Sample)) {
        state.SkipWithError("the camera photo sample is not installed");
        return;
    }
    const QString source = ToDrivePath(SourcePhoto(int(state.range(0))));
    TBitmap working;
    {
        TPicture picture;
        picture.LoadFromFile(source);
        working = dynamic_cast<TJPEGImage&>(*picture.Graphic()).Bitmap();
    }
    const QString keeping = ToDrivePath(Folder + QStringLiteral("/keeping.jpg"));
    const QString plain = ToDrivePath(Folder + QStringLiteral("/plain.jpg"));
    QFile::copy(ToNativePath(source), ToNativePath(keeping));
    SaveOptions options;
    double kept = 0, bare = 0;
    const auto keep = [&] {
        QElapsedTimer clock;
        clock.start();
        const CameraData camera = ReadCameraData(keeping);
        SaveOptions carrying = options;
        carrying.Camera = &camera;
        SaveBitmapByExtension(working, keeping, carrying);
        return clock.nsecsElapsed() / 1e9;
    };
    const auto save = [&] {
        QElapsedTimer clock;
        clock.start();
        SaveBitmapByExtension(working, plain, options);
        return clock.nsecsElapsed() / 1e9;
    };
    bool keepFirst = true;
    for (auto _ : state) {
        // Each goes first every other time: neither waits more often for the other's write-back.
        const double first = keepFirst ? keep() : save();
        const double second = keepFirst ? save() : keep();
        const double keptSeconds = keepFirst ? first : second;
        kept += keptSeconds;
        bare += keepFirst ? second : first;
        state.SetIterationTime(keptSeconds);
        keepFirst = !keepFirst;
    }
    state.counters["vs_plain"] = kept / bare;
}

BENCHMARK(BM_OverwriteKeepingCameraData)->Arg(6000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OverwriteKeepingCameraData)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
