/*
 * Draws text onto a bitmap through Qt and works out the sizes that go with it. ToQFont turns a
 * StampFont into the QFont used for both measuring and drawing, so the two agree on where lines
 * break. The drawing functions build a text rectangle in bitmap coordinates, widen it for
 * overhangs and hand it to PaintArea, which paints on a copy of just that part and writes it back.
 * No state is kept between calls.
 */
#include "editing/pixels/TextStamp.h"

#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int WrapFlags = Qt::AlignTop | Qt::TextWordWrap;

// Paints on the part of a 24-bit bitmap within area: a 32-bit copy of it is
// painted (in bitmap coordinates) and written back.
template <class Draw>
void PaintArea(TBitmap& bitmap, QRect area, Draw draw)
{
    // The write-back steps three bytes a pixel, so the format is set first. Clipping keeps its row
    // offsets inside the bitmap, and text wholly outside paints nothing.
    bitmap.SetPixelFormat(pf24bit);
    area = area.intersected(QRect(0, 0, bitmap.Width(), bitmap.Height()));
    if (area.isEmpty())
        return;
    QImage image = bitmap.ToQImage(area).convertToFormat(QImage::Format_RGB32);
    {
        // The painter has its own scope because it must end before the image's rows are read. The
        // shift lets draw keep bitmap coordinates: with an area starting at (30, 40), the point
        // (35, 42) lands on (5, 2) of the copy.
        QPainter painter(&image);
        painter.translate(-area.topLeft());
        draw(painter);
    }
    for (int y = 0; y < area.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* to = bitmap.ScanLine(area.top() + y) + area.left() * 3;
        for (int x = 0; x < area.width(); ++x, to += 3) {
            to[0] = uint8_t(qBlue(from[x]));
            to[1] = uint8_t(qGreen(from[x]));
            to[2] = uint8_t(qRed(from[x]));
        }
    }
}

QColor TextColour(const StampFont& font)
{
    const TColor colour = ColorToRGB(font.Color);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Room around measured text for overhangs (italic slants, underlines).
QRect WithOverhang(const QRect& rect, const QFontMetrics& metrics)
{
    // The margin is one line height on each side; it may reach past the bitmap, since PaintArea
    // clips it.
    const int margin = metrics.height();
    return rect.adjusted(-margin, -margin, margin, margin);
}

}  // namespace

QFont ToQFont(const StampFont& font)
{
    QFont result(font.Name);
    if (font.Height < 0) {
        result.setPixelSize(-font.Height);
    } else if (font.Height > 0) {
        // A cell height: the pixel size whose ascent and descent make it.
        result.setPixelSize(font.Height);
        // A height of 20 whose cell measures 25 is scaled to 20 x 20 / 25 = 16 pixels.
        const int cell = QFontMetrics(result).height();
        if (cell > 0 && cell != font.Height)
            result.setPixelSize(std::max(1, int(Round((long double)font.Height * font.Height / cell))));
    }
    result.setBold(font.Style & fsBold);
    result.setItalic(font.Style & fsItalic);
    result.setUnderline(font.Style & fsUnderline);
    result.setStrikeOut(font.Style & fsStrikeOut);
    return result;
}

// The result is negative so that ToQFont takes it as a pixel size: 12 points give -16.
int PixelHeightOfPoints(int points) { return -MulDiv(points, 96, 72); }

int AlignmentFlag(int alignment)
{
    switch (alignment) {
    case 1: return Qt::AlignHCenter;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

int WrappedTextHeight(const StampFont& font, int width, const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(ToQFont(font));
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 0), WrapFlags, text).height();
}

void DrawWrappedText(TBitmap& bitmap, int left, int top, int right, int alignment, const StampFont& font,
                     const QString& text)
{
    if (text.isEmpty())
        return;
    const QFont qfont = ToQFont(font);
    const QFontMetrics metrics(qfont);
    const int flags = WrapFlags | AlignmentFlag(alignment);
    // The box is as high as the text measured with the same font, width and wrapping, so the
    // wrapped lines fit in it.
    const QRect box(left, top, std::max(1, right - left), std::max(1, WrappedTextHeight(font, right - left, text)));
    PaintArea(bitmap, WithOverhang(box, metrics), [&](QPainter& painter) {
        painter.setFont(qfont);
        painter.setPen(TextColour(font));
        painter.drawText(box, flags, text);
    });
}

void DrawLineText(TBitmap& bitmap, int x, int y, const StampFont& font, const QString& text)
{
    if (text.isEmpty())
        return;
    const QFont qfont = ToQFont(font);
    const QFontMetrics metrics(qfont);
    const QRect cell(x, y, metrics.horizontalAdvance(text), metrics.height());
    PaintArea(bitmap, WithOverhang(cell, metrics), [&](QPainter& painter) {
        painter.setFont(qfont);
        painter.setPen(TextColour(font));
        // Drawing at a point places the baseline there, so the ascent is added to make y the top
        // of the line.
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    });
}

QSize FittedPreviewSize(int width, int height, int maxWidth, int maxHeight)
{
    if (width <= 0 || height <= 0)
        return QSize(std::max(0, width), std::max(0, height));
    long double w = width;
    long double h = height;
    auto toHeight = [&] {
        // The new width needs the old w and h, so it is worked out before either is overwritten.
        const long double fitted = std::max<int64_t>(1, Trunc(maxHeight / (h / w)));
        w = fitted;
        h = maxHeight;
    };
    // For 800 x 400 in 200 x 80, the width step gives 200 x 100; that is still too high, so the
    // height step gives 160 x 80.
    if (w > maxWidth) {
        if (h < w) {
            h = std::max<int64_t>(1, Trunc(maxWidth / (w / h)));
            w = maxWidth;
        } else {
            toHeight();
        }
    }
    // Also a picture narrow enough but too high.
    if (h > maxHeight)
        toHeight();
    return QSize(int(w), int(h));
}
