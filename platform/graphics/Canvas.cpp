#include "platform/graphics/Canvas.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PixelAccess.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cstring>

using namespace pixels;

class TCanvas::Impl {
public:
    QPainter* painter = nullptr;  // set for a canvas on a window or printer
};

namespace {

QColor ToQColor(TColor color)
{
    return QColor::fromRgb(ToRgb(color));
}

// The raster operation of a pen mode; pmCopy, pmBlack and pmWhite draw plainly.
QPainter::CompositionMode PenComposition(TPenMode mode)
{
    switch (mode) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

bool IsRasterPenMode(TPenMode mode)
{
    return PenComposition(mode) != QPainter::CompositionMode_SourceOver;
}

QPen MakePen(const TPen& pen)
{
    if (pen.Style == psClear || pen.Mode == pmNop)
        return QPen(Qt::NoPen);
    const TColor color = pen.Mode == pmBlack ? clBlack : pen.Mode == pmWhite ? clWhite : pen.Color;
    QPen result(ToQColor(color), std::max(1, pen.Width));
    switch (pen.Style) {
    case psDash: result.setStyle(Qt::DashLine); break;
    case psDot: result.setStyle(Qt::DotLine); break;
    case psDashDot: result.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: result.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    // Thin lines leave out their last point, as the platform draws them.
    result.setCapStyle(pen.Width > 1 ? Qt::RoundCap : Qt::FlatCap);
    result.setJoinStyle(pen.Width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    return result;
}

QBrush MakeBrush(const TBrush& brush)
{
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush, Qt::HorPattern, Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(ToQColor(brush.Color), styles[brush.Style]);
}

QPainter::CompositionMode CopyComposition(TCopyMode mode)
{
    switch (mode) {
    case cmSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case cmSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case cmSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case cmNotSrcCopy: return QPainter::RasterOp_NotSource;
    default: return QPainter::CompositionMode_Source;
    }
}

// The pixels of (x1, y1)-(x2, y2): columns x1..x2-1 and rows y1..y2-1.
QRect AreaRect(int x1, int y1, int x2, int y2)
{
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}
QRect AreaRect(const TRect& r)
{
    return AreaRect(r.Left, r.Top, r.Right, r.Bottom);
}

// The figure a one-pixel pen draws to cover exactly those pixels (Qt's outline
// of a rectangle reaches one pixel past its width).
QRect OutlineRect(int x1, int y1, int x2, int y2)
{
    return AreaRect(x1, y1, x2, y2).adjusted(0, 0, -1, -1);
}

}  // namespace

TCanvas::TCanvas(TBitmap& bitmap) : impl_(std::make_unique<Impl>()), bitmap_(&bitmap) {}

TCanvas::TCanvas(QPainter& painter) : impl_(std::make_unique<Impl>())
{
    impl_->painter = &painter;
}

TCanvas::~TCanvas() = default;

bool TCanvas::PaintsRowsDirectly(bool rasterOp) const
{
    const TPixelFormat format = bitmap_->PixelFormat();
    return format == pf32bit || (format == pf24bit && !rasterOp);
}

void TCanvas::Paint(const std::function<void(QPainter&)>& draw, bool rasterOp)
{
    auto setUp = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(MakePen(Pen));
        p.setBrush(MakeBrush(Brush));
        p.setCompositionMode(PenComposition(Pen.Mode));
        draw(p);
    };
    if (!bitmap_) {
        QPainter& p = *impl_->painter;
        p.save();
        setUp(p);
        p.restore();
        return;
    }
    TBitmap& b = *bitmap_;
    if (b.Empty())
        return;
    if (PaintsRowsDirectly(rasterOp)) {
        QImage rows(b.pixels_.data(), b.width_, b.height_, b.stride_,
                    b.format_ == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32);
        QPainter p(&rows);
        setUp(p);
        return;
    }
    // Paint a 32-bit copy, then write back the pixels that changed.
    const QImage before = b.ToQImage().convertToFormat(QImage::Format_RGB32);
    QImage after = before.copy();
    {
        QPainter p(&after);
        setUp(p);
    }
    PaletteMatcher matcher(b.palette_);
    const int bits = BitsPerPixel(b.format_);
    for (int y = 0; y < b.height_; ++y) {
        const QRgb* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const QRgb* now = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < b.width_; ++x) {
            if (was[x] == now[x])
                continue;
            if (IsPaletted(b.format_))
                SetIndexAt(row, x, bits, matcher.Nearest(now[x]));
            else
                WriteRow(&now[x], 1, b.format_, nullptr, row + size_t(x) * (bits / 8));
        }
    }
}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = penPos_;
    Paint([&](QPainter& p) { p.drawLine(from.X, from.Y, x, y); }, IsRasterPenMode(Pen.Mode));
    penPos_ = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    QPolygon polygon;
    for (const TPoint& point : points)
        polygon << QPoint(point.X, point.Y);
    Paint([&](QPainter& p) { p.drawPolyline(polygon); }, IsRasterPenMode(Pen.Mode));
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    QPolygon polygon;
    for (const TPoint& point : points)
        polygon << QPoint(point.X, point.Y);
    Paint([&](QPainter& p) { p.drawPolygon(polygon, Qt::OddEvenFill); }, IsRasterPenMode(Pen.Mode));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 || y1 == y2)
        return;
    const QRect outline = OutlineRect(x1, y1, x2, y2);
    Paint(
        [&](QPainter& p) {
            // The brush covers the whole rectangle; the pen then draws its frame.
            const QPen pen = p.pen();
            p.setPen(Qt::NoPen);
            p.drawRect(outline.adjusted(0, 0, 1, 1));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(outline);
        },
        IsRasterPenMode(Pen.Mode));
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    if (x1 == x2 || y1 == y2)
        return;
    const QRect outline = OutlineRect(x1, y1, x2, y2);
    Paint([&](QPainter& p) { p.drawRoundedRect(outline, cornerWidth / 2.0, cornerHeight / 2.0); },
          IsRasterPenMode(Pen.Mode));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 || y1 == y2)
        return;
    const QRect outline = OutlineRect(x1, y1, x2, y2);
    Paint([&](QPainter& p) { p.drawEllipse(outline); }, IsRasterPenMode(Pen.Mode));
}

void TCanvas::FillRect(const TRect& r)
{
    const QRect area = AreaRect(r);
    if (area.isEmpty() || Brush.Style == bsClear)
        return;
    Paint(
        [&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.fillRect(area, MakeBrush(Brush));
        },
        false);
}

void TCanvas::FrameRect(const TRect& r)
{
    if (r.Left == r.Right || r.Top == r.Bottom)
        return;
    const QRect outline = OutlineRect(r.Left, r.Top, r.Right, r.Bottom);
    Paint(
        [&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setPen(QPen(ToQColor(Brush.Color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(outline);
        },
        false);
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style)
{
    if (!bitmap_ || Brush.Style == bsClear)
        return;
    TBitmap& b = *bitmap_;
    if (x < 0 || y < 0 || x >= b.width_ || y >= b.height_)
        return;
    // Colours are compared as the bitmap stores them: the asked colour and the
    // brush colour are first rounded to the bitmap's format.
    TBitmap probe(1, 1, b.format_);
    probe.palette_ = b.palette_;
    auto stored = [&](TColor c) {
        probe.SetPixelColor(0, 0, c);
        return probe.PixelColor(0, 0);
    };
    const TColor key = stored(color);
    const TColor fill = stored(Brush.Color);
    const bool surface = style == fsSurface;
    auto inside = [&](int px, int py) { return (b.PixelColor(px, py) == key) == surface; };
    if (!inside(x, y) || (surface && key == fill))
        return;

    const QRgb fillRgb = ToRgb(fill);
    std::vector<uint8_t> done(size_t(b.width_) * b.height_, 0);
    std::vector<TPoint> stack = {{x, y}};
    while (!stack.empty()) {
        const TPoint seed = stack.back();
        stack.pop_back();
        if (done[size_t(seed.Y) * b.width_ + seed.X] || !inside(seed.X, seed.Y))
            continue;
        int left = seed.X, right = seed.X;
        while (left > 0 && !done[size_t(seed.Y) * b.width_ + left - 1] && inside(left - 1, seed.Y))
            --left;
        while (right + 1 < b.width_ && !done[size_t(seed.Y) * b.width_ + right + 1] && inside(right + 1, seed.Y))
            ++right;
        for (int px = left; px <= right; ++px)
            done[size_t(seed.Y) * b.width_ + px] = 1;
        for (int ny : {seed.Y - 1, seed.Y + 1}) {
            if (ny < 0 || ny >= b.height_)
                continue;
            for (int px = left; px <= right; ++px)
                if (!done[size_t(ny) * b.width_ + px] && inside(px, ny) &&
                    (px == left || done[size_t(ny) * b.width_ + px - 1] || !inside(px - 1, ny)))
                    stack.push_back({px, ny});
        }
    }
    // Write the fill colour into every marked pixel, encoded once.
    probe.SetPixelColor(0, 0, fill);
    const int bits = BitsPerPixel(b.format_);
    const int index = IsPaletted(b.format_) ? IndexAt(probe.ScanLine(0), 0, bits) : 0;
    for (int py = 0; py < b.height_; ++py) {
        uint8_t* row = b.ScanLine(py);
        for (int px = 0; px < b.width_; ++px) {
            if (!done[size_t(py) * b.width_ + px])
                continue;
            if (IsPaletted(b.format_))
                SetIndexAt(row, px, bits, index);
            else
                WriteRow(&fillRgb, 1, b.format_, nullptr, row + size_t(px) * (bits / 8));
        }
    }
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (bitmap_)
        return bitmap_->PixelColor(x, y);
    const QImage image = Snapshot(Rect(x, y, x + 1, y + 1));
    return image.isNull() ? clBlack : ToColor(image.pixel(0, 0));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (bitmap_) {
        bitmap_->SetPixelColor(x, y, color);
        return;
    }
    impl_->painter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

QFont TCanvas::MakeFont() const
{
    QFont font(Font.Name);
    // Points at the platform's 96 pixels per inch.
    font.setPixelSize(std::max(1, int(std::nearbyint(Font.Size * 96.0 / 72.0))));
    font.setBold(Font.Style & fsBold);
    font.setItalic(Font.Style & fsItalic);
    font.setUnderline(Font.Style & fsUnderline);
    font.setStrikeOut(Font.Style & fsStrikeOut);
    // Text on a bitmap with few colours is drawn without smoothing.
    if (bitmap_ && !PaintsRowsDirectly(false))
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    const QFont font = MakeFont();
    const QFontMetrics metrics(font);
    const QRect cell(x, y, metrics.horizontalAdvance(text), metrics.height());
    TextRect(Rect(cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1), x, y, text);
    penPos_ = {x + cell.width(), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const QString& text)
{
    const QFont font = MakeFont();
    const QRect clip = AreaRect(r);
    Paint(
        [&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setClipRect(clip);
            if (Brush.Style != bsClear)
                p.fillRect(clip, ToQColor(Brush.Color));
            p.setFont(font);
            p.setPen(ToQColor(Font.Color));
            p.drawText(x, y + QFontMetrics(font).ascent(), text);
        },
        false);
}

int TCanvas::TextWidth(const QString& text)
{
    return QFontMetrics(MakeFont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString& text)
{
    return QFontMetrics(MakeFont()).height();
}

void TCanvas::Draw(int x, int y, TGraphic& graphic)
{
    if (!graphic.Empty())
        graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic& graphic)
{
    if (!graphic.Empty())
        graphic.Draw(*this, r);
}

QImage TCanvas::Snapshot(const TRect& rect) const
{
    QImage whole;
    if (bitmap_) {
        whole = bitmap_->ToQImage();
    } else if (auto* image = dynamic_cast<QImage*>(impl_->painter->device())) {
        whole = *image;
    } else if (auto* pixmap = dynamic_cast<QPixmap*>(impl_->painter->device())) {
        whole = pixmap->toImage();
    }
    const QRect area = AreaRect(rect);
    if (whole.isNull() || area.isEmpty())
        return QImage();
    // Parts outside the surface read as black, as the platform copies them.
    QImage part(area.size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    QPainter p(&part);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), whole.convertToFormat(QImage::Format_RGB32), area);
    return part;
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect)
{
    QImage image = source.Snapshot(sourceRect);
    if (image.isNull())
        return;
    // A reversed source rectangle mirrors the copy as a reversed target does.
    TRect target = dest;
    if (sourceRect.Width() < 0)
        std::swap(target.Left, target.Right);
    if (sourceRect.Height() < 0)
        std::swap(target.Top, target.Bottom);
    Blit(target, std::move(image), false);
}

void TCanvas::DrawImage(const TRect& r, const QImage& image)
{
    if (image.isNull() || r.Width() == 0 || r.Height() == 0)
        return;
    const QRect area = AreaRect(r);
    const QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .mirrored(r.Width() < 0, r.Height() < 0)
                              .scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Paint(
        [&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.drawImage(area.topLeft(), scaled);
        },
        false);
}

void TCanvas::DrawBitmap(const TRect& r, const TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    QImage image = bitmap.ToQImage().convertToFormat(QImage::Format_RGB32);
    if (bitmap.Transparent()) {
        const QRgb key = ToRgb(bitmap.TransparentColor()) | 0xFF000000u;
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
    }
    Blit(r, std::move(image), bitmap.Transparent());
}

void TCanvas::Blit(const TRect& dest, QImage image, bool transparent)
{
    if (dest.Width() == 0 || dest.Height() == 0)
        return;
    const QRect area = AreaRect(dest);
    image = image.mirrored(dest.Width() < 0, dest.Height() < 0);
    if (image.size() != area.size())
        image = image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (CopyMode == cmMergeCopy) {
        // Source AND brush colour.
        const QRgb brush = ToRgb(Brush.Color);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] &= brush;
        }
    }
    const bool rasterOp = !transparent && CopyComposition(CopyMode) != QPainter::CompositionMode_Source;
    Paint(
        [&](QPainter& p) {
            if (!transparent && (CopyMode == cmBlackness || CopyMode == cmWhiteness)) {
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(area, CopyMode == cmBlackness ? Qt::black : Qt::white);
                return;
            }
            p.setCompositionMode(transparent ? QPainter::CompositionMode_SourceOver : CopyComposition(CopyMode));
            p.drawImage(area.topLeft(), image);
        },
        rasterOp);
}
