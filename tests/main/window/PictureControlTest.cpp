// The picture control paints a bitmap scaled smoothly from its rows and keeps
// the scaled image only while the bitmap and the shown size stay the same.

#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// What the control shows, as its painting leaves it.
QImage Shown(TImage& control)
{
    QImage image(control.size(), QImage::Format_RGB32);
    control.render(&image);
    return image;
}

// The bitmap drawn smoothly into the control's picture rectangle over the
// background: from its rows where Qt reads them (24 bits, 32 bits without
// alpha), else from its 32-bit image.
QImage Expected(const TImage& control, const TBitmap& bitmap)
{
    const QImage rows = bitmap.HasAlpha() || bitmap.RowImage().isNull() ? bitmap.ToQImage() : bitmap.RowImage();
    QImage image(control.size(), QImage::Format_RGB32);
    image.fill(control.Background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const TRect dest = control.DestRect();
    painter.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), rows);
    return image;
}

std::string Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("at %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16)
                    .toStdString();
    return {};
}

// A pattern in every byte; the fourth byte of 32-bit pixels is 0 (as BMP files
// leave it) for the first seed, some alpha for the other.
void Paint(TBitmap& bitmap, unsigned seed)
{
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < bitmap.BytesPerRow(); ++i)
            row[i]
                = bitmap.PixelFormat() == pf32bit && i % 4 == 3 && seed == 0x5A ? 0 : uint8_t((i * 7 + y * 13) ^ seed);
    }
}

QImage Uniform(const QSize& size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

TEST(PictureControl, ShowsTheBitmapScaledAndFollowsItsChanges)
{
    for (TPixelFormat format : {pf8bit, pf16bit, pf24bit, pf32bit}) {
        TImage control;
        control.resize(120, 90);
        control.Background = Qt::darkGray;
        control.Stretch = true;
        auto owned = std::make_unique<TBitmap>(300, 100, format);
        TBitmap& bitmap = *owned;
        Paint(bitmap, 0x5A);
        control.Picture.SetGraphic(std::move(owned));
        EXPECT_EQ(Difference(Shown(control), Expected(control, bitmap)), "") << "format " << format;
        EXPECT_EQ(Difference(Shown(control), Expected(control, bitmap)), "")
            << "format " << format << ", painted again";

        // Pixels written through the rows, or by the canvas, show at the next paint.
        Paint(bitmap, 0xC3);
        EXPECT_EQ(Difference(Shown(control), Expected(control, bitmap)), "") << "format " << format;
        bitmap.Canvas().Brush.Color = clRed;
        bitmap.Canvas().FillRect(Rect(0, 0, 150, 50));
        EXPECT_EQ(Difference(Shown(control), Expected(control, bitmap)), "") << "format " << format;

        // A new size scales again.
        control.resize(70, 140);
        EXPECT_EQ(Difference(Shown(control), Expected(control, bitmap)), "") << "format " << format;
    }
}

TEST(PictureControl, ShrinkingByAverageKeepsThinLinesAndFollowsChanges)
{
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TImage control;
        control.resize(10, 10);
        control.Background = Qt::darkGray;
        control.Stretch = true;
        control.ShrinkByAverage = true;
        // Black, with one white row in every four: each screen pixel covers four
        // rows, one of them white (32-bit alpha bytes 0, as BMP files leave them).
        auto owned = std::make_unique<TBitmap>(40, 40, format);
        TBitmap& bitmap = *owned;
        for (int y = 0; y < 40; ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            for (int i = 0; i < bitmap.BytesPerRow(); ++i)
                row[i] = y % 4 == 3 && (format == pf24bit || i % 4 != 3) ? 255 : 0;
        }
        control.Picture.SetGraphic(std::move(owned));
        EXPECT_EQ(Shown(control), Uniform(QSize(10, 10), qRgb(64, 64, 64))) << "format " << format;
        bitmap.Canvas().Brush.Color = clRed;
        bitmap.Canvas().FillRect(Rect(0, 0, 40, 40));
        EXPECT_EQ(Shown(control), Uniform(QSize(10, 10), qRgb(255, 0, 0))) << "format " << format;
    }
}
