/*
 * Gives each test its own temporary directory reachable as drive T:, so catalogue code can run on
 * real files. SetUp maps the drive before the catalogue gets its cache folder and colours. The
 * helpers turn T: paths into native ones, and ShowFolder loads or builds, then drives the timer by
 * hand until the view's timer1 flag clears.
 */
#include "CatalogueFixture.h"

#include "platform/core/Paths.h"
#include "platform/graphics/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QImage>

void CatalogueFixture::SetUp()
{
    ASSERT_TRUE(temp.isValid());
    drives.emplace(QFile::encodeName("T=" + temp.path() + ":fixed"));
    // SetUp runs per test, but the static initialiser registers the JPEG unit once per process.
    static const bool jpegRegistered = [] {
        RegisterJPEGUnit();
        return true;
    }();
    (void)jpegRegistered;
    QDir(temp.path()).mkpath(QStringLiteral("photos"));
    QDir(temp.path()).mkpath(QStringLiteral("data/BaseThumbnail"));
    catalogue.ThumbCacheFolder = QStringLiteral("T:\\data\\BaseThumbnail\\");
    catalogue.Colours = {clBlack, clWindow};
}

void CatalogueFixture::TearDown() { drives.reset(); }

QString CatalogueFixture::Native(const QString& drivePath) const { return ToNativePath(drivePath); }

void CatalogueFixture::WritePicture(const QString& name, int width, int height, QColor colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(Native(Folder + name), format, 95)) << name.toStdString();
}

void CatalogueFixture::WriteBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(Native(Folder + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened gives the same empty result as an empty file.
QByteArray CatalogueFixture::ReadBytes(const QString& drivePath) const
{
    QFile file(Native(drivePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void CatalogueFixture::FinishBuild()
{
    // The cap of 10000 ticks turns an endless build into a failure instead of a hang.
    for (int guard = 0; view.timer1 && guard < 10000; ++guard)
        catalogue.Timer1Timer();
    ASSERT_FALSE(view.timer1);
}

FolderShow CatalogueFixture::ShowFolder()
{
    view.ClearRows();
    catalogue.ClearCatalogue();
    const FolderShow shown = catalogue.LoadOrBuildFolder(Folder, true);
    FinishBuild();
    return shown;
}

QStringList CatalogueFixture::CacheLines(const QString& list) const
{
    // "a\r\nb\r\n" splits into "a", "b" and "", and the last is dropped; an absent list yields no
    // lines.
    QStringList lines = QString::fromUtf8(ReadBytes(Cache() + list)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.last(), QString()) << "last line ends in CR LF";
    lines.removeLast();
    return lines;
}

QColor CellPixel(const TBitmap& cell, int x, int y) { return Colour(cell.PixelColor(x, y)); }

QColor Colour(TColor colour)
{
    const TColor rgb = ColorToRGB(colour);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}
