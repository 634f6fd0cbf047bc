/*
 * Holds an icon as one image with alpha, filled from an icon stream, from a colour bitmap and
 * mask, or from another icon, and gives it out by saving, drawing or converting to a bitmap. Qt's
 * ico reader and writer handle the file format. A load replaces the image only after its checks
 * have passed, so one that raises leaves the old picture, and Changed is called once the new one
 * is in place.
 */
#include "platform/graphics/Icon.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

void TIcon::LoadFromStream(TStream& stream)
{
    QByteArray data(qsizetype(std::max<int64_t>(0, stream.Remaining())), Qt::Uninitialized);
    // Read may deliver fewer bytes than asked for, so the array shrinks to what arrived before its
    // header is checked.
    data.resize(qsizetype(stream.Read(data.data(), data.size())));
    // An icon file starts with a reserved 0 word and type 1.
    if (data.size() < 6 || !data.startsWith(QByteArray("\0\0\1\0", 4)))
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    // Keep the largest image of the file.
    QImage best;
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        // A null best counts as 0 x 0, and of equally large images the first stays: 16 x 16 (256
        // pixels) gives way to 48 x 48 (2304).
        if (!image.isNull() && qint64(image.width()) * image.height() > qint64(best.width()) * best.height())
            best = image;
    }
    if (best.isNull())
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid: %1").arg(reader.errorString()));
    CheckPixelCount(best.width(), best.height());
    image_ = best.convertToFormat(QImage::Format_ARGB32);
    Changed();
}

void TIcon::SaveToStream(TStream& stream)
{
    if (image_.isNull())
        throw EInvalidGraphicOperation(QStringLiteral("An empty icon cannot be saved"));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(image_))
        throw EInvalidGraphicOperation(QStringLiteral("Cannot write the icon: %1").arg(writer.errorString()));
    stream.WriteBuffer(data.constData(), data.size());
}

void TIcon::CreateIconIndirect(const TBitmap& colour, const TBitmap& mask)
{
    if (colour.Empty() || colour.Width() != mask.Width() || colour.Height() != mask.Height())
        throw EInvalidGraphicOperation(
            QStringLiteral("Cannot create an icon: the colour and mask bitmaps differ in size"));
    QImage image = colour.ToQImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Black in the mask forces full alpha, so 0x00102030 becomes 0xFF102030; any other mask
        // colour, not just white, gives a fully transparent pixel.
        for (int x = 0; x < image.width(); ++x)
            row[x] = mask.PixelColor(x, y) == clBlack ? (row[x] | 0xFF000000u) : 0u;
    }
    image_ = std::move(image);
    Changed();
}

void TIcon::AssignTo(TGraphic& dest) const
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        bitmap->FromQImage(image_);
        return;
    }
    TGraphic::AssignTo(dest);
}

void TIcon::Assign(const TGraphic& source)
{
    // AssignTo converts only to a TBitmap, so copying icon to icon has to happen here or it would
    // raise.
    if (const auto* icon = dynamic_cast<const TIcon*>(&source)) {
        image_ = icon->image_;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) { canvas.DrawImage(rect, image_); }
