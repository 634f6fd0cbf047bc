/*
 * Turns metafile bytes into a drawing that can be painted, and keeps the bytes, the pixel size and
 * the renderer together. Loaded data and the EMF made from an assigned bitmap both go through
 * Take, which checks the structure, converts to SVG and builds the renderer before it touches the
 * object. Draw renders that drawing into a transparent image and hands the image to the canvas.
 */
#include "platform/graphics/Metafile.h"

#include "platform/core/Limits.h"
#include "platform/core/ProgramModule.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/MetafileCheck.h"
#include "platform/graphics/MetafileLibrary.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdlib>

namespace {

// True when a drawing attribute of the SVG holds a coordinate that is not a
// number ("nan", "inf"): the reader could not place the drawing.
bool HasUnplacedCoordinates(const QByteArray& svg)
{
    // The word must have no letter on either side, so "5,-nan 7" matches but "finance" does not.
    static const QRegularExpression notANumber(QStringLiteral("(^|[^a-z])-?(nan|inf)([^a-z]|$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QXmlStreamReader reader(svg);
    // atEnd() also turns true on an XML error, so malformed SVG ends the loop as well; whether it
    // can be drawn is settled when Take asks for the drawing.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                if (notANumber.match(attribute.value()).hasMatch())
                    return true;
    return false;
}

QByteArray EnhancedOfBitmap(const TBitmap& source)
{
    // The pixel format is changed on a copy, because the source belongs to the caller.
    TBitmap bitmap(source);
    bitmap.SetPixelFormat(pf24bit);
    const MetafileBytes emf = Metafiles().EnhancedOfDib(bitmap.Width(), bitmap.Height(), bitmap.ToDIB());
    if (!emf.failure.isEmpty())
        throw EOutOfResources(emf.failure);
    return emf.bytes;
}

}  // namespace

MetafileLibrary& Metafiles()
{
    static ProgramModule module(QStringLiteral("pixvale_metafile.so"), QStringLiteral("The metafile libraries"));
    return module.Entry<MetafileLibrary>(PIXVALE_METAFILE_LIBRARY);
}

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::Take(QByteArray data)
{
    const MetafileLayout layout = CheckMetafile(reinterpret_cast<const uint8_t*>(data.constData()), data.size());
    // Bytes after the end record are dropped here, so neither the converter nor a later save sees
    // them.
    data.truncate(qsizetype(layout.length));
    MetafileLibrary& library = Metafiles();
    const MetafileBytes svg = library.ToSvg(data, layout);
    if (!svg.failure.isEmpty())
        throw EInvalidGraphic(svg.failure);
    if (HasUnplacedCoordinates(svg.bytes))
        throw EInvalidGraphic(
            QStringLiteral("The metafile could not be read: its drawing has coordinates that are not numbers"));
    std::shared_ptr<MetafileDrawing> renderer = library.Drawing(svg.bytes);
    if (!renderer)
        throw EInvalidGraphic(QStringLiteral("The metafile could not be read: its drawing could not be rendered"));
    // Every step that can refuse the data lies above; the members change together only from here,
    // which is how a failed load leaves the old picture in place.
    data_ = std::move(data);
    width_ = layout.width;
    height_ = layout.height;
    renderer_ = std::move(renderer);
    Changed();
}

void TMetafile::LoadFromStream(TStream& stream)
{
    // Everything from the current position to the end of the stream is taken as the metafile.
    const int64_t size = stream.Size() - stream.Position();
    if (size <= 0)
        throw EInvalidGraphic(QStringLiteral("The data is not a Windows metafile (.wmf, .emf)"));
    // The limit, four bytes for each pixel of the cap, is tested before the buffer is allocated.
    if (size > limits::MaxPixelCount * 4)
        throw EInvalidGraphic(QStringLiteral("The metafile is too large: %1 bytes").arg(size));
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), size);
    Take(std::move(data));
}

void TMetafile::SaveToStream(TStream& stream)
{
    if (Empty())
        throw EInvalidGraphicOperation(QStringLiteral("An empty metafile cannot be saved"));
    stream.WriteBuffer(data_.constData(), data_.size());
}

void TMetafile::Assign(const TGraphic& source)
{
    if (&source == this)
        return;
    if (const auto* metafile = dynamic_cast<const TMetafile*>(&source)) {
        // Both metafiles then share one renderer. Take replaces the pointer and does not alter the
        // drawing, so reloading one leaves the other as it was.
        data_ = metafile->data_;
        width_ = metafile->width_;
        height_ = metafile->height_;
        renderer_ = metafile->renderer_;
        Changed();
        return;
    }
    if (source.Empty()) {
        data_.clear();
        width_ = height_ = 0;
        renderer_.reset();
        Changed();
        return;
    }
    const auto* bitmap = dynamic_cast<const TBitmap*>(&source);
    // Declared outside the branch because bitmap may point to it until Take's argument has been
    // made.
    TBitmap converted;
    if (!bitmap) {
        converted.Assign(source);
        bitmap = &converted;
    }
    Take(EnhancedOfBitmap(*bitmap));
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect)
{
    if (!renderer_ || rect.Width() == 0 || rect.Height() == 0)
        return;
    // The drawing is rendered at the size it is drawn at, at most at the pixel cap.
    int64_t width = std::abs(rect.Width());
    int64_t height = std::abs(rect.Height());
    // Both sides shrink by the square root of the excess: at four times the cap the scale is 0.5.
    // The minimum of 1 keeps a very thin side from truncating to zero.
    if (width * height > limits::MaxPixelCount) {
        const double scale = std::sqrt(double(limits::MaxPixelCount) / double(width * height));
        width = std::max<int64_t>(1, int64_t(width * scale));
        height = std::max<int64_t>(1, int64_t(height * scale));
    }
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer_->Render(painter, QRectF(0, 0, double(width), double(height)));
    painter.end();
    // The canvas gets the original rectangle, with its signs and full size, even when the image
    // was reduced.
    canvas.DrawImage(rect, image);
}
