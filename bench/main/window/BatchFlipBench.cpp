// Flip Vertically of 10 camera-like JPEGs (6000 x 4000, about 8 MB each) by
// the main window, Overwrite and Save To into the shown folder, in a folder of
// 10 entries and in one of 5,000, beside the steps no batch can skip done bare
// in the same iteration: per file one load, the flip, one save and the new
// file's thumbnail. The counters: "vs_bare" is the 10-entry folder's batch over
// the bare steps, "large_vs_small" the 5,000-entry folder's batch over the
// 10-entry folder's. Inputs are made once under /tmp and reused; the folders
// and their caches are put back (and synced) before every batch, outside the
// timing.

#include "bench/main/catalogue/CameraPhoto.h"
#include "bench/main/window/BenchWindow.h"
#include "editing/pixels/Pixels.h"
#include "main/catalogue/ThumbCell.h"
#include "main/saving/SaveByExtension.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "tests/support/FakeView.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSlider>
#include <memory>
#include <unistd.h>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-batch");
constexpr int PhotoCount = 10;
constexpr int LargeCount = 5000;
const QString Small = QStringLiteral("C:\\small\\");
const QString Large = QStringLiteral("C:\\large\\");
const QString Bare = QStringLiteral("C:\\bare\\");
const QString Empty = QStringLiteral("C:\\empty\\");

QString Native(const QString& drivePath) { return ToNativePath(drivePath); }

QString PhotoName(int i) { return QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')); }

void CopyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

// The photos of a folder as they were first written, and nothing else of the
// batch's: copies gone, the cache's files back as saved when the folder was made.
void PutBack(const QString& folder, const QString& cacheFolder)
{
    // Written out before the timing starts: every save syncs its file, and
    // would wait for these copies too.
    const auto written = qScopeGuard([] { ::sync(); });
    const QDir dir(Native(folder));
    for (const QString& name : dir.entryList({"IMG_*_FV*"}, QDir::Files))
        QFile::remove(dir.filePath(name));
    const QString photo = CameraJpeg();
    for (int i = 0; i < PhotoCount; ++i)
        CopyFile(photo, dir.filePath(PhotoName(i)));
    if (cacheFolder.isEmpty())
        return;
    const QString cache = Native(cacheFolder);
    const QString kept = dir.path() + ".cache";
    QDir(cache).removeRecursively();
    QDir().mkpath(cache);
    for (const QString& name : QDir(kept).entryList(QDir::Files))
        CopyFile(kept + "/" + name, cache + "/" + name);
}

struct Window : BenchWindow {
    void Show(const QString& folder) { BenchWindow::Show(folder, Empty); }
    // The folder with its photos and fillers, its cache built by the window
    // and kept beside the folder for PutBack.
    void Make(const QString& folder, int entries)
    {
        const QString native = Native(folder);
        const QString kept = QDir(native).path() + ".cache";
        if (QDir(kept).exists() && QDir(native).entryList(QDir::Files).size() == entries)
            return;
        QDir(native).removeRecursively();
        QDir(kept).removeRecursively();
        QDir().mkpath(native);
        QImage filler(40, 30, QImage::Format_RGB888);
        for (int i = 0; i < entries - PhotoCount; ++i) {
            filler.fill(QColor::fromHsv(i % 360, 200, 200));
            filler.save(native + QStringLiteral("/pic_%1.bmp").arg(i, 4, 10, QLatin1Char('0')), "BMP");
        }
        PutBack(folder, QString());
        Show(folder);
        const QString cache = Native(form->Cat.CacheFolderOf(folder));
        QDir().mkpath(kept);
        for (const QString& name : QDir(cache).entryList(QDir::Files))
            QFile::copy(cache + "/" + name, kept + "/" + name);
    }
    // Flip Vertically of the folder's photos, as the user picks it.
    double Flip(const QString& folder, bool saveTo)
    {
        PutBack(folder, form->Cat.CacheFolderOf(folder));
        Show(folder);
        bool focused = false;
        for (int row = 0; row < form->RowCount(); ++row) {
            const bool photo = form->RowText(row).startsWith(QLatin1String("IMG_"));
            form->SetRowSelected(row, photo);
            if (photo && !focused) {
                form->SetItemIndex(row);
                focused = true;
            }
        }
        dialogs->OnFormOf<TMessageForm>([saveTo](TMessageForm& f) { (saveTo ? f.BitBtn4 : f.BitBtn2)->click(); });
        if (saveTo)
            ChooseFolder(folder);
        QElapsedTimer clock;
        clock.start();
        form->RunCommand(QStringLiteral("ToolButton2Click"));
        return clock.nsecsElapsed() / 1e9;
    }
};

std::unique_ptr<Window> TheWindowOrNone;

Window& TheWindow() { return *TheWindowOrNone; }

// Per photo: one load, the flip, one save (over it, or as its copy) and the
// thumbnail of the file written.
double BareSteps(bool saveTo)
{
    PutBack(Bare, QString());
    // The thumbnail is made as the window makes it.
    FakeView view;
    view.useThumbnails = TheWindow().form->UseThumbnailsChecked();
    Catalogue catalogue(view);
    catalogue.ExifThumbnail = TheWindow().form->Cat.ExifThumbnail;
    SaveOptions options;
    options.JpegQuality = TheWindow().preferences->TrackBar1->value();
    options.PngLevel = TheWindow().preferences->TrackBar2->value();
    options.PngKeyColour = TheWindow().preferences->CheckBox2->isChecked();
    NoProgress quiet;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < PhotoCount; ++i) {
        const QString name = PhotoName(i);
        TPicture picture;
        picture.LoadFromFile(Bare + name);
        TBitmap working = dynamic_cast<TJPEGImage&>(*picture.Graphic()).Bitmap();
        FlipBitmap(working, false, quiet);
        const QString written = saveTo ? Bare + name.chopped(4) + QStringLiteral("_FV1.jpg") : Bare + name;
        SaveBitmapByExtension(working, written, options);
        TBitmap cell;
        MakeBlankCell(cell, catalogue.Colours);
        catalogue.MakeThumbnail(written, cell);
    }
    return clock.nsecsElapsed() / 1e9;
}

void FlipTenPhotos(benchmark::State& state, bool saveTo)
{
    Window& window = TheWindow();
    QDir().mkpath(Native(Bare));
    QDir().mkpath(Native(Empty));
    window.Make(Small, PhotoCount);
    window.Make(Large, LargeCount);
    double bare = 0, small = 0, large = 0;
    for (auto _ : state) {
        bare += BareSteps(saveTo);
        const double seconds = window.Flip(Small, saveTo);
        small += seconds;
        state.SetIterationTime(seconds);
        large += window.Flip(Large, saveTo);
    }
    state.counters["vs_bare"] = small / bare;
    state.counters["large_vs_small"] = large / small;
    state.counters["bare_s"] = bare / double(state.iterations());
    state.counters["large_s"] = large / double(state.iterations());
}

void BM_FlipVerticallyOverwrite(benchmark::State& state) { FlipTenPhotos(state, false); }
void BM_FlipVerticallySaveTo(benchmark::State& state) { FlipTenPhotos(state, true); }

BENCHMARK(BM_FlipVerticallyOverwrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FlipVerticallySaveTo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Root, TheWindowOrNone); }
