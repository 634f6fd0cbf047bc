/*
 * Decides which files the open dialog offers and draws the pictures that stand for them.
 * OpenableIconIndex is the centre: an extension it knows makes a file openable, and the number it
 * returns picks the icon that TypeIcon draws. Nothing is read from the files themselves; the name
 * alone counts.
 */
#include "main/dialogs/OpenableFiles.h"

#include "platform/classes/FileSearch.h"
#include "platform/classes/StringList.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

int OpenableIconIndex(const QString& extension)
{
    // The numbers are positions in the looks table of TypeIcon, so the two must change together:
    // ".bmp" gives 2, and looks[2] is "BMP". Related types may share a number, as .jpg and .jpeg
    // do.
    static const std::array<std::pair<const char*, int>, 12> icons = {{
        {".avi", 0},
        {".bmp", 2},
        {".jpg", 3},
        {".jpeg", 3},
        {".png", 4},
        {".gif", 5},
        {".ico", 6},
        {".emf", 7},
        {".wmf", 7},
        {".psd", 8},
        {".tga", 9},
        {".tif", 10},
    }};
    // The table is in lower case, so ".JPG" is found as ".jpg" and gives 3.
    const QString lower = extension.toLower();
    for (const auto& [ext, index] : icons) {
        if (lower == QLatin1String(ext))
            return index;
    }
    return -1;
}

QStringList OpenableFiles(const QString& folder)
{
    TStringList sorted;  // sorted by name without regard to case, as a sorted list box keeps it
    TSearchRec rec;
    for (int found = FindFirst(folder + QStringLiteral("*.*"), faDirectory, rec); found == frFound;
         found = FindNext(rec)) {
        if (OpenableIconIndex(ExtractFileExt(rec.Name)) >= 0)
            sorted.Add(rec.Name);
    }
    FindClose(rec);
    sorted.Sort();
    QStringList names;
    for (int i = 0; i < sorted.Count(); ++i)
        names.append(sorted[i]);
    return names;
}

QPixmap TypeIcon(int index)
{
    // A sheet with a coloured band and the type's letters, one colour per type.
    static const std::array<std::pair<QColor, const char*>, 11> looks = {{
        {QColor(0x60, 0x30, 0x90), "AVI"},
        {QColor(0x80, 0x80, 0x80), ""},
        {QColor(0x20, 0x60, 0xC0), "BMP"},
        {QColor(0xD0, 0x60, 0x10), "JPG"},
        {QColor(0x10, 0x90, 0x40), "PNG"},
        {QColor(0xC0, 0x20, 0x60), "GIF"},
        {QColor(0x30, 0x90, 0xA0), "ICO"},
        {QColor(0x70, 0x70, 0x20), "EMF"},
        {QColor(0x10, 0x40, 0x80), "PSD"},
        {QColor(0x90, 0x40, 0x20), "TGA"},
        {QColor(0x40, 0x40, 0x90), "TIF"},
    }};
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    // Covers the -1 of an unknown extension, which gets a fully transparent icon.
    if (index < 0 || index >= static_cast<int>(looks.size()))
        return icon;
    QPainter painter(&icon);
    painter.setPen(QColor(0x50, 0x50, 0x50));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 0, 11, 15);
    // The band fills columns 3 to 12 and rows 8 to 14, just inside the sheet's outline.
    painter.fillRect(3, 8, 10, 7, looks[index].first);
    QFont font = painter.font();
    font.setPixelSize(5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(3, 8, 10, 7), Qt::AlignCenter, QString::fromLatin1(looks[index].second));
    return icon;
}

QImage VideoPicture()
{
    QImage picture(133, 133, QImage::Format_RGB32);
    picture.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE0, 0xE0, 0xE0));
    // y runs 6, 22, ... 118, eight holes a side. The right column ends at 128, leaving the same 5
    // pixels as on the left.
    for (int y = 6; y < 133; y += 16) {  // the film's sprocket holes
        painter.drawRect(5, y, 8, 8);
        painter.drawRect(120, y, 8, 8);
    }
    painter.setBrush(QColor(0x50, 0x50, 0x60));
    painter.drawRect(22, 16, 89, 101);
    // Switched on only now, so the rectangles keep hard edges and just the slanted triangle is
    // smoothed.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    QPainterPath play;
    play.moveTo(52, 44);
    play.lineTo(86, 66);
    play.lineTo(52, 88);
    play.closeSubpath();
    painter.drawPath(play);
    return picture;
}
