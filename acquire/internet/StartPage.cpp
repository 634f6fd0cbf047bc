/*
 * Supplies the browser's start page as a file on disk and draws the pictures that go with it.
 * EnsureStartPage looks in the program's folder and then in the data folder, returning the first
 * page it finds or manages to write. The page refers to its picture by bare file name, so both
 * files must lie in the same folder. The two drawing functions need no image files, as they paint
 * everything with QPainter.
 */
#include "acquire/internet/StartPage.h"

#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/win/Shell.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString PageName = QStringLiteral("indexpixvale.html");
// StartPageText() repeats this name in its IMG tag, so the two must change together.
const QString PictureName = QStringLiteral("Im_1.jpg");

// Writes the picture, then the page, so that a page found there always has its picture.
void WriteStartPage(const QString& folder, const QImage& picture)
{
    QDir().mkpath(ToNativePath(folder));
    TBitmap bitmap;
    bitmap.FromQImage(picture);
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.SaveToFile(folder + PictureName);
    const QByteArray text = StartPageText();
    ReplaceFile(folder + PageName, [&text](TStream& stream) { stream.WriteBuffer(text.constData(), text.size()); });
}

}  // namespace

QByteArray StartPageText()
{
    // WIDTH and HEIGHT match the size StartPicture() draws, so the browser need not scale the
    // picture.
    return QByteArrayLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n"
                             "<HTML><HEAD><TITLE>Pixvale Browser</TITLE></HEAD>\r\n"
                             "<BODY TEXT=\"#006CDF\"><FONT SIZE=\"5\"><CENTER><H2>Explore Internet with "
                             "\"Pixvale\"!</H2></CENTER><CENTER><IMG SRC=\"Im_1.jpg\" WIDTH=\"244\" "
                             "HEIGHT=\"300\" VSPACE=\"10\" BORDER=\"0\"></CENTER></FONT></BODY></HTML>\r\n");
}

QImage EnginePicture(const QString& name)
{
    QImage picture(66, 18, QImage::Format_RGB888);
    // A new QImage has undefined pixels, and the rounded corners leave some of the background
    // showing.
    picture.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x00, 0x6C, 0xDF));
    painter.setBrush(Qt::white);
    // The half-pixel offset centres the one-pixel outline on whole pixels, from 0.5 to 65.5 across
    // the 66, which keeps its straight sides sharp.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 65, 17), 4, 4);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 66, 18), Qt::AlignCenter, name);
    return picture;
}

QImage StartPicture()
{
    QImage picture(244, 300, QImage::Format_RGB888);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 190);
    sky.setColorAt(0, QColor(0x1E, 0x5A, 0xB4));
    sky.setColorAt(1, QColor(0xA8, 0xD8, 0xF8));
    // No fill is needed first: the sky covers rows 0 to 189 and the hills polygon, whose top edge
    // never drops below 190, covers the rest.
    painter.fillRect(QRect(0, 0, 244, 190), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xD2, 0x3C));
    painter.drawEllipse(QPointF(180, 60), 26, 26);
    QPainterPath hills;
    hills.moveTo(0, 190);
    hills.lineTo(70, 110);
    hills.lineTo(120, 160);
    hills.lineTo(170, 100);
    hills.lineTo(244, 180);
    hills.lineTo(244, 300);
    hills.lineTo(0, 300);
    hills.closeSubpath();
    painter.setBrush(QColor(0x2E, 0x7D, 0x32));
    painter.drawPath(hills);
    painter.setBrush(QColor(0x00, 0x6C, 0xDF));
    painter.drawRect(QRect(0, 240, 244, 60));
    // The pen was switched off to draw shapes without outlines; text is drawn with the pen, so it
    // has to be set again.
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 240, 244, 60), Qt::AlignCenter, QStringLiteral("Pixvale"));
    return picture;
}

QString EnsureStartPage(const QImage& picture)
{
    // File names are appended directly, so each folder must end in a separator.
    for (const QString& folder : {Win::ProgramFolder(), Win::AppDataFolder() + QStringLiteral("\\")}) {
        const QString page = folder + PageName;
        // An existing page is returned as it is, and picture is then not used.
        if (FileExists(page))
            return page;
        try {
            WriteStartPage(folder, picture);
            return page;
        } catch (const Exception&) {
            // The next folder is tried.
        }
    }
    return QString();
}
