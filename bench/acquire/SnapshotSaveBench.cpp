// 200 snapshots of 1280 x 720 saved as ".jpg" by the frames grabber's "Save
// To..." into the shown folder of 2,000 entries, beside what no save of them
// can skip, done bare in the same round: the 200 JPEG files written into that
// folder with the same quality and one save of the folder's cache. Rounds
// alternate the two, each going first in every other round; the counter
// "ratio" is the median of ours over the median of theirs. The folder and its
// cache are put back (and synced) before every round, outside the timing; the
// frames are made outside it too. The arguments are the folder's entries and
// the snapshots; the run of 5 snapshots into 50 entries only shows that the
// road still runs (on frames of 320 x 180 in the smoke run).

#include "acquire/capture/CaptureCommands.h"
#include "acquire/capture/SimpleGrabber.h"
#include "acquire/capture/VideoCapAsFilm.h"
#include "acquire/capture/VideoCapAsImages.h"
#include "bench/Smoke.h"
#include "bench/main/window/BenchWindow.h"
#include "bench/main/window/Median.h"
#include "main/saving/SaveByExtension.h"
#include "platform/core/Paths.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Tools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <unistd.h>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-snapshots");
const QString Empty = QStringLiteral("C:\\empty\\");

QString Native(const QString& drivePath) { return ToNativePath(drivePath); }

double Seconds(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e9; }

// Removes what a round wrote into a folder and copies kept's files into
// cache (when both are given), then syncs, so that no round waits for another's writes.
void PutBack(const QString& folder, const QString& kept, const QString& cache)
{
    const QDir dir(Native(folder));
    for (const QString& name : dir.entryList({"Image*.jpg", "Bare*.jpg"}, QDir::Files))
        QFile::remove(dir.filePath(name));
    if (!kept.isEmpty()) {
        QDir(cache).removeRecursively();
        QDir().mkpath(cache);
        for (const QString& name : QDir(kept).entryList(QDir::Files))
            QFile::copy(kept + "/" + name, cache + "/" + name);
    }
    ::sync();
}

struct Window : BenchWindow {
    std::unique_ptr<TSimpleGrabberForm> grabber = std::make_unique<TSimpleGrabberForm>(*form);
    TVideoCapAsImagesForm images{*form};
    TVideoCapAsFilmForm film{*form};
    std::vector<TBitmap> frames;
    QString shown;  // the shown folder, named by its entries
    int entryCount = 0;
    QString kept;  // the shown folder's cache as the window first built it

    Window() { AttachCaptureCommands(*form, {*grabber, images, film}); }
    QString CacheOf(const QString& folder) const { return Native(Door(*form).ShownCatalogue().CacheFolderOf(folder)); }

    // The shown folder of entries files, a short clip and fillers, its cache
    // built once by the window and kept beside it; the frames.
    void Make(int entries, int frameCount)
    {
        entryCount = entries;
        shown = QStringLiteral("C:\\shown%1\\").arg(entries);
        for (int i = int(frames.size()); i < frameCount; ++i)
            frames.push_back(PatternFrame(SmokeOr(1280, 320), SmokeOr(720, 180), i));
        frames.resize(size_t(frameCount));
        const QString native = Native(shown);
        kept = QDir(native).path() + ".cache";
        if (!QDir(kept).exists() || QDir(native).entryList(QDir::Files).size() != entryCount) {
            QDir(native).removeRecursively();
            QDir(kept).removeRecursively();
            QDir().mkpath(native);
            RunTool(QStringLiteral("ffmpeg"),
                    {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "1", "-c:v", "mpeg4",
                     native + "/clip.avi"});
            QImage filler(40, 30, QImage::Format_RGB888);
            for (int i = 0; i < entryCount - 1; ++i) {
                filler.fill(QColor::fromHsv(i % 360, 200, 200));
                filler.save(native + QStringLiteral("/pic_%1.bmp").arg(i, 4, 10, QLatin1Char('0')), "BMP");
            }
            BenchWindow::Show(shown, Empty);
            QDir().mkpath(kept);
            for (const QString& name : QDir(CacheOf(shown)).entryList(QDir::Files))
                QFile::copy(CacheOf(shown) + "/" + name, kept + "/" + name);
        }
        QDir().mkpath(Native(Empty));
    }

    // The grabber on the focused clip takes the frames and saves them with
    // "Save To..." into the shown folder as Image001.jpg...; the time from the
    // press to the command's end.
    double SaveThroughGrabber()
    {
        PutBack(shown, kept, CacheOf(shown));
        BenchWindow::Show(shown, Empty);
        for (int row = 0; row < form->RowCount(); ++row) {
            const bool clip = form->RowText(row) == QLatin1String("clip.avi");
            form->SetRowSelected(row, clip);
            if (clip)
                form->SetItemIndex(row);
        }
        QElapsedTimer clock;
        dialogs->OnFormOf<TSimpleGrabberForm>([&](TSimpleGrabberForm& f) {
            for (const TBitmap& frame : frames)
                Door(*form).TakenSnapshots()->push_back(
                    {QStringLiteral("clip.avi_0:00:00"), std::make_unique<TBitmap>(frame)});
            f.Edit1->setText(QStringLiteral("Image"));
            f.ComboBox1->setCurrentIndex(1);  // ".jpg"
            f.CheckBox2->setChecked(false);
            ChooseFolder(shown);
            clock.start();
            f.BitBtn8->click();
        });
        form->RunCommand(QStringLiteral("ToolButton68Click"));
        const double seconds = Seconds(clock);
        const int saved = int(frames.size());
        if (QDir(Native(shown)).entryList({"Image*.jpg"}, QDir::Files).size() != saved
            || form->RowCount() != entryCount + saved)
            throw std::runtime_error("the grabber did not save and enter every frame");
        return seconds;
    }

    // The same frames written bare with the window's JPEG quality, and the
    // shown folder's cache saved once.
    double SaveBare()
    {
        PutBack(shown, QString(), QString());
        const SaveOptions options = preferences->PictureSaveOptions();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < int(frames.size()); ++i)
            SaveBitmapByExtension(frames[size_t(i)],
                                  shown + QStringLiteral("Bare%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')), options);
        Door(*form).ShownCatalogue().SaveCatalogue(Door(*form).ShownCatalogue().CacheFolderOf(shown));
        return Seconds(clock);
    }
};

std::unique_ptr<Window> TheWindow;

void BM_SaveSnapshotsInto2000(benchmark::State& state)
{
    Window& window = *TheWindow;
    window.Make(int(state.range(0)), int(state.range(1)));
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        // Each goes first in every other round.
        if (ours.size() % 2)
            theirs.push_back(window.SaveBare());
        ours.push_back(window.SaveThroughGrabber());
        state.SetIterationTime(ours.back());
        if (ours.size() % 2)
            theirs.push_back(window.SaveBare());
    }
    state.counters["ratio"] = Median(ours) / Median(theirs);
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["bare_ms"] = Median(theirs) * 1e3;
}
BENCHMARK(BM_SaveSnapshotsInto2000)->Args({2000, 200})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_SaveSnapshotsInto2000)
    ->Args({50, 5})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(SmokeOr<benchmark::IterationCount>(2, 1));

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Root, TheWindow); }
