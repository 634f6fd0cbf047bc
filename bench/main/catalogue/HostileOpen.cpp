// hostile_open ROAD [FILE]: opens one picture file along one road of the
// program in a fresh process and prints what it cost:
//   "peak_kb=<n> virtual_kb=<n> seconds=<s> result=<what a user sees>"
// peak_kb is the process's resident peak (VmHWM): a child's ru_maxrss also
// carries its parent's peak across fork and exec, VmHWM only its own memory.
// virtual_kb is the peak of its address space (VmPeak), reservations included.
// seconds times the open alone. Without FILE the road is set up and nothing
// is opened: the idle figure the others are measured against.
//
// Roads: thumbnail (a folder of that one file built by the catalogue, with its
// workers), preview (the picture control of the preview pane, stretched, painted
// once), viewer (the same control at a full screen's size), picture (the picture
// holder by extension), png_class (the PNG picture class), imaging (the Imaging
// library's readers by content), platform_png (the platform's own PNG class).
#include "formats/imaging/ImagingRegistry.h"
#include "formats/imaging/ImagingTypes.h"
#include "formats/png/PngObject.h"
#include "formats/registration/Registration.h"
#include "main/catalogue/Catalogue.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PngGraphic.h"
#include "tests/support/Environment.h"
#include "tests/support/FakeView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// A "/proc/self/status" figure in KB: VmHWM the resident peak, VmPeak the
// address space's.
long StatusKb(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

QString Shown(int width, int height) { return QStringLiteral("shown %1 x %2").arg(width).arg(height); }

// Each road: sets itself up, then (with a file) opens it; returns what shows.
using Road = std::function<QString(const QString& native, const std::function<void()>& startClock)>;

QString ThroughCatalogue(const QString& native, const std::function<void()>& startClock)
{
    QTemporaryDir temp;
    const DriveTable drives(QFile::encodeName("T=" + temp.path() + ":fixed"));
    QDir(temp.path()).mkpath(QStringLiteral("photos"));
    QDir(temp.path()).mkpath(QStringLiteral("cache"));
    FakeView view;
    Catalogue catalogue(view);
    catalogue.ThumbCacheFolder = QStringLiteral("T:\\cache\\");
    if (!native.isEmpty())
        QFile::copy(native, temp.filePath(QStringLiteral("photos/") + QFileInfo(native).fileName()));
    startClock();
    catalogue.LoadOrBuildFolder(QStringLiteral("T:\\photos\\"), false);
    for (int guard = 0; view.timer1 && guard < 100000; ++guard)
        catalogue.Timer1Timer();
    const FolderCatalogue& lists = catalogue.Lists();
    if (lists.Count() == 0)
        return QStringLiteral("no cell");
    return QStringLiteral("cell of %1 x %2").arg(lists.slImageWidth[0], lists.slImageHeight[0]);
}

QString ThroughControl(const QString& native, const std::function<void()>& startClock, int width, int height)
{
    TImage image;
    image.resize(width, height);
    image.Stretch = true;
    image.grab();  // the painter's own first-use costs belong to the idle figure
    startClock();
    if (native.isEmpty())
        return QString();
    image.Picture.LoadFromFile(ToDrivePath(native));
    image.grab();
    return Shown(image.Picture.Width(), image.Picture.Height());
}

template <class Graphic>
QString ThroughClass(const QString& native, const std::function<void()>& startClock)
{
    Graphic graphic;
    startClock();
    if (native.isEmpty())
        return QString();
    graphic.LoadFromFile(ToDrivePath(native));
    TBitmap bitmap(64, 64, pf24bit);
    bitmap.Canvas().StretchDraw(Rect(0, 0, 64, 64), graphic);
    return Shown(graphic.Width(), graphic.Height());
}

const std::map<QString, Road>& Roads()
{
    static const std::map<QString, Road> roads = {
        {QStringLiteral("thumbnail"), ThroughCatalogue},
        {QStringLiteral("preview"), [](const QString& n, const auto& s) { return ThroughControl(n, s, 640, 480); }},
        {QStringLiteral("viewer"), [](const QString& n, const auto& s) { return ThroughControl(n, s, 1600, 1000); }},
        {QStringLiteral("picture"),
         [](const QString& n, const auto& s) {
             TPicture picture;
             s();
             if (n.isEmpty())
                 return QString();
             picture.LoadFromFile(ToDrivePath(n));
             return Shown(picture.Width(), picture.Height());
         }},
        {QStringLiteral("png_class"), ThroughClass<TPNGObject>},
        {QStringLiteral("platform_png"), ThroughClass<TPNGGraphic>},
        {QStringLiteral("imaging"),
         [](const QString& n, const auto& s) {
             TImageData image;
             s();
             if (n.isEmpty())
                 return QString();
             if (!ImageLoadFromFile(ToDrivePath(n), image))
                 return QStringLiteral("refused");
             return Shown(image.Width, image.Height);
         }},
    };
    return roads;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterPictureClasses();
    {
        // The running program has drawn its texts before any file opens.
        TBitmap text(200, 40, pf24bit);
        text.Canvas().TextOut(2, 2, QStringLiteral(" B a d  F i l e ! "));
    }
    const auto road = argc > 1 ? Roads().find(QString::fromLocal8Bit(argv[1])) : Roads().end();
    if (road == Roads().end()) {
        std::fprintf(stderr,
                     "usage: hostile_open thumbnail|preview|viewer|picture|png_class|platform_png|imaging [FILE]\n");
        return 2;
    }
    const QString native = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : QString();
    auto start = std::chrono::steady_clock::now();
    QString result;
    try {
        result = road->second(native, [&] { start = std::chrono::steady_clock::now(); });
    } catch (const Exception& e) {
        result = QStringLiteral("refused: ") + e.Message();
    } catch (const std::exception& e) {
        result = QStringLiteral("refused: ") + QString::fromLocal8Bit(e.what());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("peak_kb=%ld virtual_kb=%ld seconds=%.4f result=%s\n", StatusKb("VmHWM"), StatusKb("VmPeak"), seconds,
                qPrintable(result.simplified()));
    return 0;
}
