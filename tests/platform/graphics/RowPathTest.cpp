// The row paths of the canvas give the pixels of whole-picture conversion:
// converting a rectangle, painting the part of a paletted or 16-bit bitmap that
// a figure touches, Draw and CopyRect read row by row, and the flood fill.

#include "Oracle.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelAccess.h"

#include <QPainter>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <random>

namespace {

// A bitmap of the format with random bytes in every row (palette indices,
// 15/16-bit words with the top bit set at random, alpha bytes of all values).
TBitmap RandomBitmap(int width, int height, TPixelFormat format, unsigned seed)
{
    TBitmap bitmap(width, height, format);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < bitmap.BytesPerRow(); ++i)
            row[i] = uint8_t(random());
    }
    return bitmap;
}

// A bitmap of few colours in blobs, for flood fills.
TBitmap BlobBitmap(int width, int height, TPixelFormat format, unsigned seed)
{
    TBitmap bitmap(width, height, pf24bit);
    std::mt19937 random(seed);
    const TColor colours[] = {clWhite, clBlack, clRed};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, colours[(x / 3 + y / 2 + random() % 2) % 3]);
    bitmap.SetPixelFormat(format);
    return bitmap;
}

std::string Describe(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("size %1x%2 against %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height())
            .toStdString();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first difference at %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16)
                    .toStdString();
    return {};
}

// The colours of a bitmap as an opaque 32-bit image.
QImage Colours(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            image.setPixel(x, y, pixels::ToRgb(bitmap.PixelColor(x, y)) | 0xFF000000u);
    return image;
}

}  // namespace

TEST(RowPaths, RectangleConversionEqualsTheWholePictureConverted)
{
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        const TBitmap bitmap = RandomBitmap(37, 11, format, unsigned(format));
        const QImage whole = bitmap.ToQImage();
        for (const QRect& area :
             {QRect(0, 0, 37, 11), QRect(3, 2, 9, 5), QRect(7, 0, 1, 11), QRect(30, 9, 20, 20), QRect(-4, -3, 10, 6)}) {
            const QImage part = bitmap.ToQImage(area);
            EXPECT_EQ(Describe(part, whole.copy(area.intersected(whole.rect()))), std::string())
                << "format " << format << " area " << area.x() << "," << area.y();
            EXPECT_EQ(part.format(), whole.format());
        }
        EXPECT_TRUE(bitmap.ToQImage(QRect(40, 0, 5, 5)).isNull());
    }
}

// Figures on a paletted, 16-bit or (with a raster pen) 24-bit bitmap are painted
// on a copy of the part they touch: the result equals the figures painted
// directly on a 32-bit bitmap, also where they reach past the edges.
TEST(RowPaths, FiguresOnConvertedFormatsMatchDirectPainting)
{
    auto draw = [](TBitmap& bitmap, TPenMode mode) {
        TCanvas& c = bitmap.Canvas();
        c.Pen.Mode = mode;
        c.Pen.Color = clRed;
        c.Pen.Width = 5;
        c.MoveTo(-3, 4);
        c.LineTo(20, 29);
        c.Pen.Width = 1;
        c.Pen.Style = psDash;
        c.Pen.Color = clBlue;
        c.MoveTo(2, 33);
        c.LineTo(39, 1);
        c.Pen.Style = psSolid;
        c.Brush.Style = bsDiagCross;
        c.Brush.Color = clLime;
        c.Rectangle(5, 6, 30, 21);
        c.Brush.Style = bsHorizontal;
        c.Brush.Color = clBlack;
        c.Ellipse(25, -8, 52, 15);
        c.Brush.Style = bsSolid;
        c.Brush.Color = clYellow;
        c.Pen.Width = 3;
        c.RoundRect(14, 20, 38, 35, 9, 7);
        c.FillRect(Rect(41, 30, 60, 40));
    };
    TBitmap direct(44, 36, pf32bit);
    draw(direct, pmCopy);
    for (TPixelFormat format : {pf4bit, pf8bit, pf16bit}) {
        TBitmap converted(44, 36, format);
        draw(converted, pmCopy);
        TBitmap expected(direct);
        expected.SetPixelFormat(format);
        EXPECT_EQ(Describe(Colours(converted), Colours(expected)), std::string()) << "format " << format;
    }
    TBitmap xorDirect(44, 36, pf32bit), xorConverted(44, 36, pf24bit);
    draw(xorDirect, pmXor);
    draw(xorConverted, pmXor);
    EXPECT_EQ(Describe(Colours(xorConverted), Colours(xorDirect)), std::string());
}

// Draw and CopyRect read only the rows and columns they show; the pixels are
// those of Qt's nearest-pixel scaling of the whole source, drawn with the copy
// mode, as the canvas drew before it had row paths.
TEST(RowPaths, DrawAndCopyRectEqualQtScalingOfTheWholePicture)
{
    struct Case {
        TRect dest;
        TRect source;
    };
    const Case cases[] = {
        {Rect(0, 0, 23, 17), Rect(0, 0, 23, 17)},    // plain copy
        {Rect(5, 3, 28, 20), Rect(0, 0, 23, 17)},    // past the right and bottom edges
        {Rect(-6, -2, 17, 15), Rect(0, 0, 23, 17)},  // past the left and top edges
        {Rect(2, 1, 3, 2), Rect(9, 4, 10, 5)},       // one pixel
        {Rect(1, 2, 8, 6), Rect(0, 0, 23, 17)},      // shrunk below half
        {Rect(0, 0, 20, 10), Rect(0, 0, 23, 17)},    // one side shrunk below half
        {Rect(0, 0, 31, 29), Rect(3, 2, 16, 11)},    // enlarged
        {Rect(3, 0, 40, 9), Rect(0, 0, 23, 17)},     // wider, lower
        {Rect(25, 18, 2, 1), Rect(0, 0, 23, 17)},    // mirrored both ways
        {Rect(4, 4, 20, 14), Rect(20, 0, 4, 10)},    // reversed source rectangle
        {Rect(0, 0, 12, 9), Rect(-5, -5, 7, 4)},     // source partly outside: black
    };
    const TCopyMode modes[] = {cmSrcCopy, cmSrcInvert, cmMergeCopy};
    for (TPixelFormat sourceFormat : {pf8bit, pf24bit, pf32bit}) {
        TBitmap source = RandomBitmap(23, 17, sourceFormat, 7u + unsigned(sourceFormat));
        for (TPixelFormat targetFormat : {pf8bit, pf24bit, pf32bit}) {
            for (const Case& c : cases) {
                for (TCopyMode mode : modes) {
                    for (bool transparent : {false, true}) {
                        if (transparent
                            && (mode != cmSrcCopy || c.source.Left != 0 || c.source.Top != 0 || c.source.Width() != 23
                                || c.source.Height() != 17))
                            continue;  // Draw alone keys a colour out
                        TBitmap target = RandomBitmap(26, 19, targetFormat, 99u);
                        TBitmap before(target);
                        source.SetTransparent(transparent);
                        source.SetTransparentColor(source.PixelColor(4, 4));
                        target.Canvas().CopyMode = mode;
                        target.Canvas().Brush.Color = RGB(0x5A, 0xF0, 0x3C);
                        if (transparent)
                            target.Canvas().StretchDraw(c.dest, source);
                        else
                            target.Canvas().CopyRect(c.dest, source.Canvas(), c.source);

                        // The old road: the source rectangle as a 32-bit image,
                        // mirrored, scaled as a whole, then drawn.
                        const QRect from = QRect(
                            QPoint(std::min(c.source.Left, c.source.Right), std::min(c.source.Top, c.source.Bottom)),
                            QSize(std::abs(c.source.Width()), std::abs(c.source.Height())));
                        QImage image(from.size(), QImage::Format_RGB32);
                        image.fill(Qt::black);
                        {
                            QPainter p(&image);
                            p.setCompositionMode(QPainter::CompositionMode_Source);
                            p.drawImage(QPoint(0, 0), source.ToQImage().convertToFormat(QImage::Format_RGB32), from);
                        }
                        const QRgb key = pixels::ToRgb(source.TransparentColor()) | 0xFF000000u;
                        if (transparent) {
                            image = image.convertToFormat(QImage::Format_ARGB32);
                            for (int y = 0; y < image.height(); ++y)
                                for (int x = 0; x < image.width(); ++x)
                                    if (image.pixel(x, y) == key)
                                        image.setPixel(x, y, 0);
                        }
                        TRect dest = c.dest;
                        if (c.source.Width() < 0)
                            std::swap(dest.Left, dest.Right);
                        if (c.source.Height() < 0)
                            std::swap(dest.Top, dest.Bottom);
                        const QRect area(QPoint(std::min(dest.Left, dest.Right), std::min(dest.Top, dest.Bottom)),
                                         QSize(std::abs(dest.Width()), std::abs(dest.Height())));
                        image = image.mirrored(dest.Width() < 0, dest.Height() < 0);
                        if (image.size() != area.size())
                            image = image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
                        if (mode == cmMergeCopy)
                            for (int y = 0; y < image.height(); ++y)
                                for (int x = 0; x < image.width(); ++x)
                                    image.setPixel(x, y, image.pixel(x, y) & qRgb(0x5A, 0xF0, 0x3C));
                        QImage expected = Colours(before);
                        {
                            QPainter p(&expected);
                            p.setCompositionMode(transparent               ? QPainter::CompositionMode_SourceOver
                                                     : mode == cmSrcInvert ? QPainter::RasterOp_SourceXorDestination
                                                                           : QPainter::CompositionMode_Source);
                            p.drawImage(area.topLeft(), image);
                        }
                        TBitmap mapped(26, 19, pf32bit);
                        mapped.FromQImage(expected);
                        mapped.SetPixelFormat(targetFormat);
                        if (targetFormat == pf8bit) {
                            // Untouched pixels keep their index; painted ones take the nearest colour.
                            const QImage was = Colours(before);
                            for (int y = 0; y < 19; ++y)
                                for (int x = 0; x < 26; ++x)
                                    if (expected.pixel(x, y) == was.pixel(x, y))
                                        mapped.SetPixelColor(x, y, before.PixelColor(x, y));
                        }
                        ASSERT_EQ(Describe(Colours(target), Colours(mapped)), std::string())
                            << "source " << sourceFormat << " target " << targetFormat << " mode " << mode
                            << " transparent " << transparent << " dest " << c.dest.Left << "," << c.dest.Top << ","
                            << c.dest.Right << "," << c.dest.Bottom;
                    }
                }
            }
        }
    }
}

// A solid fill of a 24- or 32-bit bitmap writes the bytes Qt's fill writes on
// the same rows, clipped to the bitmap, whichever way the corners are given.
TEST(RowPaths, SolidFillEqualsQtFillingTheRows)
{
    const TRect cases[] = {
        Rect(2, 3, 9, 7),      // inside
        Rect(-4, -2, 5, 6),    // past the left and top edges
        Rect(15, 10, 30, 40),  // past the right and bottom edges
        Rect(12, 9, 4, 1),     // corners given the other way round
        Rect(0, 0, 20, 15),    // the whole bitmap
        Rect(5, 5, 5, 9),      // empty
        Rect(25, 2, 30, 6),    // off the bitmap
    };
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        for (const TRect& r : cases) {
            TBitmap bitmap = RandomBitmap(20, 15, format, 11u);
            QImage expected = bitmap.RowImage().copy();
            {
                QPainter painter(&expected);
                painter.fillRect(QRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::abs(r.Right - r.Left),
                                       std::abs(r.Bottom - r.Top)),
                                 QColor(0x12, 0xC4, 0x7E));
            }
            bitmap.Canvas().Brush.Color = RGB(0x12, 0xC4, 0x7E);
            bitmap.Canvas().FillRect(r);
            for (int y = 0; y < 15; ++y)
                ASSERT_EQ(0, std::memcmp(bitmap.ScanLine(y), expected.constScanLine(y), size_t(bitmap.BytesPerRow())))
                    << "format " << format << ", rect " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom
                    << ", row " << y;
        }
    }
}

// A picture with its own pixels (icons, GIF frames) drawn at its size partly
// off a bitmap gives the pixels of drawing it whole onto a larger bitmap that
// holds the same background: the part converted is the part shown.
TEST(RowPaths, DrawImagePartlyOffTheBitmapEqualsDrawingItWhole)
{
    QImage image(23, 17, QImage::Format_ARGB32);
    std::mt19937 random(5);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, qRgba(int(random() % 256), int(random() % 256), int(random() % 256), int(random() % 4 * 85)));
    const TRect cases[] = {
        Rect(-6, -4, 17, 13),   // past the left and top edges
        Rect(9, 5, 32, 22),     // past the right and bottom edges
        Rect(11, -3, -12, 14),  // mirrored left-right, past the left and top
        Rect(-2, 20, 21, 3),    // mirrored top-bottom, past the left and bottom
        Rect(-10, -9, 13, 8),   // its lower right corner alone
        Rect(40, 2, 63, 19),    // off the bitmap
    };
    constexpr int margin = 30;
    for (TPixelFormat format : {pf8bit, pf24bit, pf32bit}) {
        for (const TRect& r : cases) {
            TBitmap target = RandomBitmap(20, 15, format, 3u);
            TBitmap whole(20 + 2 * margin, 15 + 2 * margin, format);
            whole.SetPalette(target.Palette());
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 20; ++x)
                    whole.SetPixelColor(margin + x, margin + y, target.PixelColor(x, y));
            target.Canvas().DrawImage(r, image);
            whole.Canvas().DrawImage(Rect(r.Left + margin, r.Top + margin, r.Right + margin, r.Bottom + margin), image);
            TBitmap shown(20, 15, format);
            shown.SetPalette(target.Palette());
            shown.Canvas().CopyRect(Rect(0, 0, 20, 15), whole.Canvas(), Rect(margin, margin, margin + 20, margin + 15));
            EXPECT_EQ(Describe(Colours(target), Colours(shown)), "")
                << "format " << format << ", rect " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        }
    }
}

TEST(RowPaths, CopiedPixelsAreOpaqueAndOverlappingCopiesReadTheOldPixels)
{
    TBitmap source(3, 1, pf32bit);
    source.ScanLine(0)[3] = 0x40;  // some alpha: ignored by a copy
    TBitmap target(3, 1, pf32bit);
    std::fill(target.ScanLine(0), target.ScanLine(0) + 12, uint8_t(0));
    target.Canvas().Draw(0, 0, source);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(target.ScanLine(0)[4 * x + 3], 0xFF) << x;

    // Copying a bitmap onto itself, shifted, reads the pixels as they were.
    TBitmap strip(4, 1, pf24bit);
    const TColor colours[] = {clRed, clLime, clBlue, clBlack};
    for (int x = 0; x < 4; ++x)
        strip.SetPixelColor(x, 0, colours[x]);
    strip.Canvas().CopyRect(Rect(1, 0, 4, 1), strip.Canvas(), Rect(0, 0, 3, 1));
    EXPECT_EQ(strip.PixelColor(1, 0), clRed);
    EXPECT_EQ(strip.PixelColor(2, 0), clLime);
    EXPECT_EQ(strip.PixelColor(3, 0), clBlue);
}

// The flood fill compares stored pixels row by row; the filled area is the
// 4-connected area a search over the pixels' colours finds.
TEST(RowPaths, FloodFillFillsTheAreaOfTheColourSearch)
{
    for (TPixelFormat format : {pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        for (TFillStyle style : {fsSurface, fsBorder}) {
            TBitmap bitmap = BlobBitmap(41, 29, format, 3u);
            if (format == pf32bit || format == pf15bit) {
                // Alpha bytes and the top bit of 15-bit words are no part of the colour.
                std::mt19937 random(5);
                for (int y = 0; y < 29; ++y) {
                    uint8_t* row = bitmap.ScanLine(y);
                    for (int x = 0; x < 41; ++x) {
                        if (format == pf32bit)
                            row[4 * x + 3] = uint8_t(random());
                        else
                            row[2 * x + 1] = uint8_t(row[2 * x + 1] | (random() & 0x80));
                    }
                }
            }
            const TColor key = style == fsSurface ? bitmap.PixelColor(20, 14) : clBlack;
            // The expected area: a breadth-first search over colours.
            std::vector<bool> area(41 * 29, false);
            auto inside = [&](int x, int y) { return (bitmap.PixelColor(x, y) == key) == (style == fsSurface); };
            std::deque<TPoint> queue;
            if (inside(20, 14))
                queue.push_back({20, 14});
            while (!queue.empty()) {
                const TPoint p = queue.front();
                queue.pop_front();
                if (p.X < 0 || p.Y < 0 || p.X >= 41 || p.Y >= 29 || area[size_t(p.Y * 41 + p.X)] || !inside(p.X, p.Y))
                    continue;
                area[size_t(p.Y * 41 + p.X)] = true;
                queue.insert(queue.end(), {{p.X - 1, p.Y}, {p.X + 1, p.Y}, {p.X, p.Y - 1}, {p.X, p.Y + 1}});
            }
            const TBitmap before(bitmap);
            bitmap.Canvas().Brush.Color = clBlue;
            bitmap.Canvas().FloodFill(20, 14, key, style);
            int filled = 0;
            for (int y = 0; y < 29; ++y)
                for (int x = 0; x < 41; ++x) {
                    const bool in = area[size_t(y * 41 + x)];
                    filled += in;
                    ASSERT_EQ(bitmap.PixelColor(x, y), in ? clBlue : before.PixelColor(x, y))
                        << "format " << format << " style " << style << " at " << x << "," << y;
                }
            EXPECT_GT(filled, 3) << "format " << format << " style " << style;
        }
    }
}
