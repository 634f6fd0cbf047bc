#include "platform/graphics/Canvas.h"
#include "platform/graphics/StretchMaps.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PixelAccess.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>
#include <vector>

using namespace pixels;

class TCanvas::Impl {
public:
    QPainter* painter = nullptr;  // set for a canvas on a window or printer
};

namespace {

QColor ToQColor(TColor color) { return QColor::fromRgb(ToRgb(color)); }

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

bool IsRasterPenMode(TPenMode mode) { return PenComposition(mode) != QPainter::CompositionMode_SourceOver; }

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
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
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

// A solid fill of a 24- or 32-bit bitmap written row by row, the bytes Qt's
// fill writes (alpha 255): a painter per fill costs more than a small one.
void FillRows(TBitmap& bitmap, const QRect& area, QRgb colour)
{
    const QRect visible = area.intersected(QRect(0, 0, bitmap.Width(), bitmap.Height()));
    if (visible.isEmpty())
        return;
    const size_t bytes = bitmap.PixelFormat() == pf24bit ? 3 : 4;
    const uint8_t pixel[4] = {uint8_t(qBlue(colour)), uint8_t(qGreen(colour)), uint8_t(qRed(colour)), 0xFF};
    std::vector<uint8_t> run(size_t(visible.width()) * bytes);
    for (size_t i = 0; i < run.size(); i += bytes)
        std::memcpy(&run[i], pixel, bytes);
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        std::memcpy(bitmap.ScanLine(y) + size_t(visible.left()) * bytes, run.data(), run.size());
}

// The pixels of (x1, y1)-(x2, y2): columns x1..x2-1 and rows y1..y2-1.
QRect AreaRect(int x1, int y1, int x2, int y2)
{
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}
QRect AreaRect(const TRect& r) { return AreaRect(r.Left, r.Top, r.Right, r.Bottom); }

// The figure a one-pixel pen draws to cover exactly those pixels (Qt's outline
// of a rectangle reaches one pixel past its width).
QRect OutlineRect(int x1, int y1, int x2, int y2) { return AreaRect(x1, y1, x2, y2).adjusted(0, 0, -1, -1); }

// The pixels a figure within r can touch with a pen of the given width.
QRect Around(const QRect& r, int penWidth)
{
    const int margin = std::max(1, penWidth) + 2;
    return r.normalized().adjusted(-margin, -margin, margin, margin);
}

// The source column (or row) each of `to` pixels shows when Qt scales `from`
// pixels to `to` by nearest pixel (QImage::scaled, Qt::FastTransformation),
// read off an image of indices that Qt scales the same way. Qt scales by
// painting unless a side shrinks below half, so otherShrinks (the other side
// shrinks below half) makes the index image take the same road.
std::vector<int> NearestMap(int from, int to, bool otherShrinks)
{
    std::vector<int> map(static_cast<size_t>(to), 0);
    if (from == to) {
        for (int i = 0; i < to; ++i)
            map[size_t(i)] = i;
        return map;
    }
    const int rows = otherShrinks ? 3 : 1;
    QImage indices(from, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(indices.scanLine(y));
        for (int x = 0; x < from; ++x)
            line[x] = 0xFF000000u | (uint32_t(x) & 0xFFFFFFu);
    }
    const QImage scaled = indices.scaled(to, 1, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRgb* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(0));
    constexpr int64_t span = int64_t(1) << 24;
    for (int i = 0; i < to; ++i) {
        // The image holds indices modulo 2^24; the nearest candidate to the
        // proportional position is the index.
        const int64_t low = line[i] & 0xFFFFFFu;
        const int64_t expected = (int64_t(2 * i + 1) * from) / (int64_t(2) * to);
        const int64_t turns = (expected - low + span / 2) / span;
        map[size_t(i)] = int(std::clamp<int64_t>(low + turns * span, 0, from - 1));
    }
    return map;
}

}  // namespace

StretchMaps StretchIndexMaps(int sourceWidth, int sourceHeight, int width, int height)
{
    const bool shrinks = width * 2 < sourceWidth || height * 2 < sourceHeight;
    return {NearestMap(sourceWidth, width, shrinks), NearestMap(sourceHeight, height, shrinks)};
}

TCanvas::TCanvas(TBitmap& bitmap) : impl_(std::make_unique<Impl>()), bitmap_(&bitmap) {}

TCanvas::TCanvas(QPainter& painter) : impl_(std::make_unique<Impl>()) { impl_->painter = &painter; }

TCanvas::~TCanvas() = default;

bool TCanvas::PaintsRowsDirectly(bool rasterOp) const
{
    const TPixelFormat format = bitmap_->PixelFormat();
    return format == pf32bit || (format == pf24bit && !rasterOp);
}

void TCanvas::Paint(const std::function<void(QPainter&)>& draw, bool rasterOp, const QRect& bounds)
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
    b.Touch();
    if (PaintsRowsDirectly(rasterOp)) {
        QImage rows(b.pixels_.data(), b.width_, b.height_, b.stride_,
                    b.format_ == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32);
        QPainter p(&rows);
        setUp(p);
        return;
    }
    // Paint a 32-bit copy of the part that can change, then write back the
    // pixels that changed. Patterns keep their place: the brush origin follows
    // the painter's translation.
    const QRect area = bounds.intersected(QRect(0, 0, b.width_, b.height_));
    if (area.isEmpty())
        return;
    const QImage before = b.ToQImage(area).convertToFormat(QImage::Format_RGB32);
    QImage after = before.copy();
    {
        QPainter p(&after);
        p.translate(-area.topLeft());
        setUp(p);
    }
    PaletteMatcher matcher(b.palette_);
    const int bits = BitsPerPixel(b.format_);
    for (int y = 0; y < area.height(); ++y) {
        const QRgb* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const QRgb* now = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        uint8_t* row = b.ScanLine(area.top() + y);
        for (int i = 0; i < area.width(); ++i) {
            if (was[i] == now[i])
                continue;
            const int x = area.left() + i;
            if (IsPaletted(b.format_))
                SetIndexAt(row, x, bits, matcher.Nearest(now[i]));
            else
                WriteRow(&now[i], 1, b.format_, nullptr, row + size_t(x) * (bits / 8));
        }
    }
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = penPos_;
    Paint([&](QPainter& p) { p.drawLine(from.X, from.Y, x, y); }, IsRasterPenMode(Pen.Mode),
          Around(QRect(QPoint(from.X, from.Y), QPoint(x, y)), Pen.Width));
    penPos_ = {x, y};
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
        IsRasterPenMode(Pen.Mode), Around(outline, Pen.Width));
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    if (x1 == x2 || y1 == y2)
        return;
    const QRect outline = OutlineRect(x1, y1, x2, y2);
    Paint([&](QPainter& p) { p.drawRoundedRect(outline, cornerWidth / 2.0, cornerHeight / 2.0); },
          IsRasterPenMode(Pen.Mode), Around(outline, Pen.Width));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 || y1 == y2)
        return;
    const QRect outline = OutlineRect(x1, y1, x2, y2);
    Paint([&](QPainter& p) { p.drawEllipse(outline); }, IsRasterPenMode(Pen.Mode), Around(outline, Pen.Width));
}

void TCanvas::FillRect(const TRect& r)
{
    const QRect area = AreaRect(r);
    if (area.isEmpty() || Brush.Style == bsClear)
        return;
    if (bitmap_ && Brush.Style == bsSolid && PaintsRowsDirectly(false)) {
        FillRows(*bitmap_, area, ToQColor(Brush.Color).rgb());
        return;
    }
    Paint(
        [&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.fillRect(area, MakeBrush(Brush));
        },
        false, area);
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
        false, clip);
}

int TCanvas::TextWidth(const QString& text) { return QFontMetrics(MakeFont()).horizontalAdvance(text); }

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
    if (auto* image = dynamic_cast<QImage*>(impl_->painter->device())) {
        whole = *image;
    } else if (auto* pixmap = dynamic_cast<QPixmap*>(impl_->painter->device())) {
        whole = pixmap->toImage();
    }
    const QRect area = AreaRect(rect);
    const QRect inside = area.intersected(whole.rect());
    if (whole.isNull() || area.isEmpty())
        return QImage();
    // Parts outside the surface read as black, as the platform copies them.
    QImage part(area.size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    if (!inside.isEmpty()) {
        QPainter p(&part);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(inside.topLeft() - area.topLeft(), whole.copy(inside).convertToFormat(QImage::Format_RGB32));
    }
    return part;
}

// What Draw and CopyRect copy from: a rectangle of a bitmap's rows (parts
// outside the bitmap read as black, as the platform copies them), or an opaque
// 32-bit image.
class TCanvas::Source {
public:
    Source(const TBitmap& bitmap, const QRect& area) : bitmap_(&bitmap), area_(area) {}
    explicit Source(QImage image) : image_(std::move(image)), area_(image_.rect()) {}

    const TBitmap* Bitmap() const { return bitmap_; }
    const QRect& Area() const { return area_; }
    // True when every pixel of the area lies on the bitmap.
    bool OnBitmap() const { return bitmap_ && QRect(0, 0, bitmap_->Width(), bitmap_->Height()).contains(area_); }

    // Row y of the area at the columns cols (area coordinates) as opaque QRgb.
    void Read(int y, const std::vector<int>& cols, bool contiguous, QRgb* out) const
    {
        const int n = int(cols.size());
        if (!bitmap_) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            for (int i = 0; i < n; ++i)
                out[i] = line[cols[size_t(i)]];
            return;
        }
        const int by = area_.top() + y;
        const TBitmap& b = *bitmap_;
        if (by < 0 || by >= b.Height()) {
            std::fill(out, out + n, qRgb(0, 0, 0));
            return;
        }
        const uint8_t* row = b.ScanLine(by);
        if (contiguous && n > 0 && area_.left() + cols[0] >= 0 && area_.left() + cols[size_t(n - 1)] < b.Width()) {
            ReadRowPart(row, area_.left() + cols[0], n, b.PixelFormat(), b.Palette(), out);
        } else {
            for (int i = 0; i < n; ++i) {
                const int bx = area_.left() + cols[size_t(i)];
                if (bx < 0 || bx >= b.Width())
                    out[i] = qRgb(0, 0, 0);
                else
                    ReadRowPart(row, bx, 1, b.PixelFormat(), b.Palette(), out + i);
            }
        }
        for (int i = 0; i < n; ++i)
            out[i] |= 0xFF000000u;
    }

private:
    const TBitmap* bitmap_ = nullptr;
    QImage image_;
    QRect area_;
};

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect)
{
    const QRect area = AreaRect(sourceRect);
    if (area.isEmpty())
        return;
    // A reversed source rectangle mirrors the copy as a reversed target does.
    TRect target = dest;
    if (sourceRect.Width() < 0)
        std::swap(target.Left, target.Right);
    if (sourceRect.Height() < 0)
        std::swap(target.Top, target.Bottom);
    if (source.bitmap_) {
        if (source.bitmap_->Empty())
            return;
        Blit(target, Source(*source.bitmap_, area), false);
        return;
    }
    QImage image = source.Snapshot(sourceRect);
    if (!image.isNull())
        Blit(target, Source(std::move(image)), false);
}

void TCanvas::DrawImage(const TRect& r, const QImage& image)
{
    if (image.isNull() || r.Width() == 0 || r.Height() == 0)
        return;
    QRect area = AreaRect(r);
    QRect part = image.rect();
    if (bitmap_ && area.size() == image.size()) {
        // Drawn at its own size onto a bitmap: only the part that lands on the
        // bitmap is converted (a mirrored side counts from the other edge).
        const QRect visible = area.intersected(QRect(0, 0, bitmap_->Width(), bitmap_->Height()));
        if (visible.isEmpty())
            return;
        const QRect inside = visible.translated(-area.topLeft());
        part = QRect(r.Width() < 0 ? image.width() - 1 - inside.right() : inside.left(),
                     r.Height() < 0 ? image.height() - 1 - inside.bottom() : inside.top(), inside.width(),
                     inside.height());
        area = visible;
    }
    const QImage scaled = (part == image.rect() ? image : image.copy(part))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .mirrored(r.Width() < 0, r.Height() < 0)
                              .scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Paint(
        [&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.drawImage(area.topLeft(), scaled);
        },
        false, area);
}

void TCanvas::DrawBitmap(const TRect& r, const TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    const QRgb key = bitmap.Transparent() ? ToRgb(bitmap.TransparentColor()) | 0xFF000000u : 0;
    Blit(r, Source(bitmap, QRect(0, 0, bitmap.Width(), bitmap.Height())), bitmap.Transparent(), key);
}

void TCanvas::Blit(const TRect& dest, const Source& source, bool transparent, QRgb key)
{
    if (dest.Width() == 0 || dest.Height() == 0)
        return;
    const QRect area = AreaRect(dest);
    // Only the part of the target that can change is read and drawn.
    const QRect visible = bitmap_ ? area.intersected(QRect(0, 0, bitmap_->width_, bitmap_->height_)) : area;
    if (visible.isEmpty())
        return;
    if (bitmap_)
        bitmap_->Touch();

    // Which source column and row each target pixel shows: scaled by nearest
    // pixel as Qt scales, mirrored when the target is reversed.
    const int sw = source.Area().width(), sh = source.Area().height();
    const StretchMaps maps = StretchIndexMaps(sw, sh, area.width(), area.height());
    const std::vector<int>& xMap = maps.columns;
    const std::vector<int>& yMap = maps.rows;
    std::vector<int> cols(size_t(visible.width()));
    for (int i = 0; i < visible.width(); ++i) {
        const int s = xMap[size_t(visible.left() - area.left() + i)];
        cols[size_t(i)] = dest.Width() < 0 ? sw - 1 - s : s;
    }
    auto sourceRow = [&](int j) {
        const int s = yMap[size_t(visible.top() - area.top() + j)];
        return dest.Height() < 0 ? sh - 1 - s : s;
    };
    bool contiguous = true;
    for (size_t i = 1; i < cols.size() && contiguous; ++i)
        contiguous = cols[i] == cols[i - 1] + 1;

    // The row path: a plain copy between 24- and 32-bit bitmaps writes the bytes.
    const TBitmap* from = source.Bitmap();
    if (bitmap_ && from && from != bitmap_ && !transparent && CopyMode == cmSrcCopy && source.OnBitmap()
        && PaintsRowsDirectly(false) && (from->format_ == pf24bit || from->format_ == pf32bit)) {
        const int inBytes = from->format_ == pf24bit ? 3 : 4;
        const int outBytes = bitmap_->format_ == pf24bit ? 3 : 4;
        for (int j = 0; j < visible.height(); ++j) {
            const uint8_t* in
                = from->ScanLine(source.Area().top() + sourceRow(j)) + size_t(source.Area().left()) * inBytes;
            uint8_t* out = bitmap_->pixels_.data() + size_t(visible.top() + j) * bitmap_->stride_
                + size_t(visible.left()) * outBytes;
            if (contiguous && inBytes == 3 && outBytes == 3) {
                std::memcpy(out, in + size_t(cols[0]) * 3, cols.size() * 3);
                continue;
            }
            for (size_t i = 0; i < cols.size(); ++i, out += outBytes) {
                const uint8_t* p = in + size_t(cols[i]) * inBytes;
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
                if (outBytes == 4)
                    out[3] = 0xFF;  // a copied pixel is opaque
            }
        }
        return;
    }

    // Otherwise the visible part becomes a 32-bit image that a painter draws.
    QImage image(visible.size(), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int j = 0; j < visible.height(); ++j) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(j));
        source.Read(sourceRow(j), cols, contiguous, line);
        if (transparent)
            for (int i = 0; i < visible.width(); ++i)
                if (line[i] == key)
                    line[i] = 0;
        if (CopyMode == cmMergeCopy) {
            // Source AND brush colour.
            const QRgb brush = ToRgb(Brush.Color);
            for (int i = 0; i < visible.width(); ++i)
                line[i] &= brush;
        }
    }
    const bool rasterOp = !transparent && CopyComposition(CopyMode) != QPainter::CompositionMode_Source;
    Paint(
        [&](QPainter& p) {
            if (!transparent && (CopyMode == cmBlackness || CopyMode == cmWhiteness)) {
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(visible, CopyMode == cmBlackness ? Qt::black : Qt::white);
                return;
            }
            p.setCompositionMode(transparent ? QPainter::CompositionMode_SourceOver : CopyComposition(CopyMode));
            p.drawImage(visible.topLeft(), image);
        },
        rasterOp, visible);
}
