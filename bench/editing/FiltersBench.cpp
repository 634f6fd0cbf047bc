// The filters, Auto Contrast, the resample and the sharpen of the editing
// commands on a 6000 x 4000 24-bit bitmap, beside a plain copy of its bytes in
// the same run (compare those that work in place to PlainCopy, those that make
// a new bitmap to NewCopy), and beside Pillow and ImageMagick
// doing the same work on the same bytes: Pillow's colour matrix against the
// sepia, its point-sampled bilinear affine transform against the resample,
// its 3 x 3 kernel and ImageMagick's interpolative resize for reference. The
// independent tools report the time of the operation alone (manual time).
#include "CopyFloor.h"

#include "bench/Magick.h"
#include "bench/Smoke.h"
#include "editing/pixels/Filters.h"
#include "editing/pixels/Invert.h"
#include "editing/pixels/Resample.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Times pixel routines on one synthetic picture and sets the results beside plain copies and two
// outside tools. Source and TwoLevels build their pictures on first use and keep them, so repeated
// calls of a benchmark pay for them once. In-place routines go through OnCopy, which hands each
// pass an untouched picture; Resample and Sharpen write to a target made inside the timed loop.
// The outside tools get the same pixels through the file SourcePpm writes, and their time comes
// from the Python script itself or from RunMagick.
const int kWidth = SmokeOr(6000, 600), kHeight = SmokeOr(4000, 400);

// A photo-like picture: smooth gradients with fine noise, all levels present.
const TBitmap& Source()
{
    static const TBitmap bitmap = [] {
        TBitmap b(kWidth, kHeight, pf24bit, TBitmap::RowsToFollow{});
        uint32_t noise = 12345;
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                // Unsigned arithmetic wraps by definition, and the seed is fixed, so every run
                // gets the same noise and thus the same picture.
                noise = noise * 1103515245u + 12345u;
                // The top four bits give 0 to 15, so jitter runs from -8 to 7.
                const int jitter = int(noise >> 28) - 8;
                // Without the clamp, jitter would wrap at the dark edge: x = 0 with jitter -8
                // would become 248 instead of 0. Multiplying before dividing keeps the gradient,
                // as x / kWidth alone is 0 in integers.
                row[3 * x] = uint8_t(std::clamp(x * 255 / kWidth + jitter, 0, 255));
                row[3 * x + 1] = uint8_t(std::clamp(y * 255 / kHeight + jitter, 0, 255));
                row[3 * x + 2] = uint8_t(std::clamp((x + y) * 255 / (kWidth + kHeight) + jitter, 0, 255));
            }
        }
        return b;
    }();
    return bitmap;
}

// A picture of levels 0 and 255 alone, whose levels Auto Contrast counts but
// cannot stretch.
const TBitmap& TwoLevels()
{
    static const TBitmap bitmap = [] {
        TBitmap b = Source();
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b.ScanLine(y);
            // The lowest bit of each byte picks its level, and the noise in Source mixes odd and
            // even bytes across the whole picture.
            for (int i = 0; i < kWidth * 3; ++i)
                row[i] = row[i] & 1 ? 255 : 0;
        }
        return b;
    }();
    return bitmap;
}

void PlainCopy(benchmark::State& state) { CopyBytes(state, Source()); }
void NewCopy(benchmark::State& state) { NewBitmapCopy(state, Source()); }

// At namespace scope, so the lambdas below can use it without capturing it.
NoProgress quiet;

void Convolve(benchmark::State& state, const NamedKernel& kernel)
{
    // The weights are worked out once, before OnCopy starts its loop, and stay out of the timing.
    const FilterWeights weights = ColumnByColumn(kernel.rows);
    // The result is consumed inside the lambda because OnCopy looks only at b. Capturing by
    // reference is sound here, as OnCopy runs the lambda before this function returns.
    OnCopy(state, Source(),
           [&](TBitmap& b) { benchmark::DoNotOptimize(Convolve3x3(b, weights, kernel.bias, quiet).ScanLine(0)); });
}

void Blur(benchmark::State& state) { Convolve(state, BlurKernel); }
void FindEdges(benchmark::State& state) { Convolve(state, FindEdgesKernel); }
void GrayScale(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { GrayScaleBitmap(b, quiet); });
}
void Invert(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { InvertBitmap(b, quiet); });
}
void Sepia(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { SepiaBitmap(b, quiet); });
}
void NightVision(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { ColorTintBitmap(b, TColor(0x00FF00), clBlack, quiet); });
}
void EmbossPass(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { EmbossBitmap(b, 0); });
}
void DarkContrast(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { DarkContrastBitmap(b); });
}
void OldDaviv(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { OldDavivBitmap(b, quiet); });
}
void AutoContrast(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { AutoContrastBitmap(b, quiet); });
}
// The count alone: the stretch is AutoContrast less this.
void AutoContrastCount(benchmark::State& state)
{
    OnCopy(state, TwoLevels(), [](TBitmap& b) { AutoContrastBitmap(b, quiet); });
}

void Resample(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    // One copy serves all passes and is not renewed, so the passes are alike only as long as
    // ResampleBitmap leaves its source unchanged.
    TBitmap source = Source();
    for (auto _ : state) {
        // Made anew in each pass within the timing, so the cost of fresh memory counts; that is
        // why NewCopy is the floor to compare with.
        TBitmap target(width, height, pf24bit, TBitmap::RowsToFollow{});
        ResampleBitmap(source, target, quiet);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}

// The sharpen.
void Sharpen(benchmark::State& state)
{
    TBitmap source = Source();
    for (auto _ : state) {
        // Starts empty in each pass, so SharpenBitmap has to give it its size and rows before
        // ScanLine(0) is read.
        TBitmap target;
        SharpenBitmap(source, target, 2.0f, quiet);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}

// --- Independent tools -------------------------------------------------------

const std::string& SourcePpm()
{
    // Written once per process, at the first call. The stream closes when the lambda ends, so the
    // file is complete before a tool opens it.
    static const std::string path = [] {
        std::string name = "/tmp/pixvale_bench_filters.ppm";
        std::ofstream out(name, std::ios::binary);
        // A single newline after 255 ends the header, and the pixel bytes must follow at once.
        out << "P6 " << kWidth << ' ' << kHeight << " 255\n";
        const TBitmap& image = Source();
        std::vector<char> row(size_t(kWidth) * 3);
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* bgr = image.ScanLine(y);
            for (size_t i = 0; i < row.size(); i += 3) {
                // The bitmap keeps blue first and PPM wants red first, so the outer two bytes
                // change places.
                row[i] = char(bgr[i + 2]);
                row[i + 1] = char(bgr[i + 1]);
                row[i + 2] = char(bgr[i]);
            }
            out.write(row.data(), std::streamsize(row.size()));
        }
        return name;
    }();
    return path;
}

// Runs a Pillow statement on the loaded picture `im` once per iteration and
// reports the seconds the statement alone took.
void Pillow(benchmark::State& state, const char* statement)
{
    // The load call comes before the clock starts because Image.open reads the pixels lazily. The
    // statement has to be an expression, as its value is assigned to r.
    const QString script
        = QStringLiteral(
              "import sys, time\nfrom PIL import Image, ImageFilter\nim = Image.open(sys.argv[1]); im.load()\n"
              "t = time.perf_counter()\nr = %1\nprint(time.perf_counter() - t)\n")
              .arg(QString::fromLatin1(statement));
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), script, QString::fromStdString(SourcePpm())});
        // Waits up to ten minutes. A failed start or a timeout gives false, and a Python error
        // such as a missing Pillow gives a nonzero exit code; either ends the benchmark with a
        // message instead of a time.
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("Pillow did not run");
            return;
        }
        // The script prints nothing but seconds, the unit SetIterationTime expects. Interpreter
        // start, file loading and the first writing of the PPM are therefore not counted.
        state.SetIterationTime(python.readAllStandardOutput().trimmed().toDouble());
    }
}

void PillowSepiaMatrix(benchmark::State& state)
{
    // Each group of four holds the red, green and blue weights and the offset of one output
    // channel. White gives 1.351 * 255 = 344 in red, which is clipped to 255.
    Pillow(state, "im.convert('RGB', (0.393, 0.769, 0.189, 0, 0.349, 0.686, 0.168, 0, 0.272, 0.534, 0.131, 0))");
}
void PillowAffineHalf(benchmark::State& state)
{
    // The factors fit a 6000 x 4000 source: each output pixel steps 5999 / 3000, about 1.9997,
    // source pixels. They must change together with the picture's size.
    Pillow(state, "im.transform((3000, 2000), Image.AFFINE, (5999 / 3000, 0, 0, 0, 3999 / 2000, 0), Image.BILINEAR)");
}
void PillowAffineOneAndAHalf(benchmark::State& state)
{
    Pillow(state, "im.transform((9000, 6000), Image.AFFINE, (5999 / 9000, 0, 0, 0, 3999 / 6000, 0), Image.BILINEAR)");
}
void PillowKernelBlur(benchmark::State& state)
{
    // The weights add up to 8 * 3 + 8 = 32, the divisor, and the last 32 is added afterwards: a
    // flat area of 100 becomes 132.
    Pillow(state, "im.filter(ImageFilter.Kernel((3, 3), (3, 3, 3, 3, 8, 3, 3, 3, 3), 32, 32))");
}

// ImageMagick's read and interpolative resize, less its read alone.
void Magick(benchmark::State& state, const QStringList& operation)
{
    RunMagick(state, QString::fromStdString(SourcePpm()), operation);
}

// With no operation only the reading remains, the share to subtract from the two resizes below.
void MagickReadOnly(benchmark::State& state) { Magick(state, {}); }
void MagickInterpolativeHalf(benchmark::State& state)
{
    // The exclamation mark makes ImageMagick take the size exactly, whatever the proportions.
    Magick(state,
           {QStringLiteral("-interpolate"), QStringLiteral("bilinear"), QStringLiteral("-interpolative-resize"),
            QStringLiteral("3000x2000!")});
}
void MagickInterpolativeOneAndAHalf(benchmark::State& state)
{
    Magick(state,
           {QStringLiteral("-interpolate"), QStringLiteral("bilinear"), QStringLiteral("-interpolative-resize"),
            QStringLiteral("9000x6000!")});
}

}  // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(Blur)->Unit(benchmark::kMillisecond);
BENCHMARK(FindEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(GrayScale)->Unit(benchmark::kMillisecond);
BENCHMARK(Invert)->Unit(benchmark::kMillisecond);
BENCHMARK(NightVision)->Unit(benchmark::kMillisecond);
BENCHMARK(EmbossPass)->Unit(benchmark::kMillisecond);
BENCHMARK(AutoContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(AutoContrastCount)->Unit(benchmark::kMillisecond);
BENCHMARK(DarkContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(OldDaviv)->Unit(benchmark::kMillisecond);
BENCHMARK(Sepia)->Unit(benchmark::kMillisecond);
// UseManualTime is what makes the time set in Pillow count. The fixed three iterations limit how
// often Python is started.
BENCHMARK(PillowSepiaMatrix)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
// Each pair arrives in Resample as range(0) and range(1), width first.
BENCHMARK(Resample)->Args({3000, 2000})->Args({9000, 6000})->Unit(benchmark::kMillisecond);
BENCHMARK(PillowAffineHalf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(PillowAffineOneAndAHalf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
// Measured by wall clock, since this process's CPU time would leave out work done by a child
// process.
BENCHMARK(MagickReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(MagickInterpolativeHalf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(MagickInterpolativeOneAndAHalf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(PillowKernelBlur)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(Sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(NewCopy)->Unit(benchmark::kMillisecond);
