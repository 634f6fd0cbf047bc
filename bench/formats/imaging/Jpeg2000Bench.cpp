// A 6000 x 4000 JPEG 2000 code stream decoded through the Imaging library,
// against OpenJPEG's own opj_decompress with its default threads decoding the
// same file in the same run. The ratio of the two is the figure that matters.
#include "PhotoPpm.h"
#include "bench/Smoke.h"

#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

const QString kJ2k
    = SmokeOr(QStringLiteral("/tmp/pixvale_bench_photo.j2k"), QStringLiteral("/tmp/pixvale_smoke_photo.j2k"));

// The photo compressed 20:1 by opj_compress, written once.
const QString& PhotoJ2k()
{
    static const QString path = PhotoAs(kJ2k, [](const QString& ppm) {
        return QProcess::execute(
                   QStringLiteral("opj_compress"),
                   {QStringLiteral("-i"), ppm, QStringLiteral("-o"), kJ2k, QStringLiteral("-r"), QStringLiteral("20")})
            == 0;
    });
    return path;
}

void OpjDecompress(benchmark::State& state)
{
    if (PhotoJ2k().isEmpty())
        return state.SkipWithError("opj_compress could not make the picture");
    const QString out = QStringLiteral("/tmp/pixvale_bench_photo_out.raw");
    for (auto _ : state)
        if (QProcess::execute(QStringLiteral("opj_decompress"),
                              {QStringLiteral("-quiet"), QStringLiteral("-i"), kJ2k, QStringLiteral("-o"), out})
            != 0)
            state.SkipWithError("opj_decompress failed");
    QFile::remove(out);
}

void ImagingJpeg2000ToImage(benchmark::State& state) { LoadThroughImaging(state, PhotoJ2k()); }

}  // namespace

// Wall time: opj_decompress's work is in a child process.
BENCHMARK(OpjDecompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(ImagingJpeg2000ToImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
