/*
 * Decodes PNG data from a stream into the bitmap and encodes the bitmap back, each way through a
 * buffer in memory and Qt's image reader or writer.
 */
#include "platform/graphics/PngGraphic.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

void TPNGGraphic::LoadFromStream(TStream& stream)
{
    QByteArray data(qsizetype(std::max<int64_t>(0, stream.Remaining())), Qt::Uninitialized);
    // Read may return fewer bytes than asked for, so the array is cut to what arrived.
    data.resize(qsizetype(stream.Read(data.data(), data.size())));
    if (!data.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid"));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The reader takes the size from the PNG header, so CheckPixelCount sees it before read()
    // decodes any pixels. Without a valid size the image stays null and is refused below.
    const QSize size = reader.size();
    if (size.isValid())
        CheckPixelCount(size.width(), size.height());
    const QImage image = size.isValid() ? reader.read() : QImage();
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid: %1").arg(reader.errorString()));
    FromQImage(image);
}

void TPNGGraphic::SaveToStream(TStream& stream)
{
    // Encoding finishes in memory first, so a failed write raises before the stream receives any
    // bytes.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(ToQImage()))
        throw EInvalidGraphic(QStringLiteral("PNG image could not be written: %1").arg(writer.errorString()));
    stream.WriteBuffer(data.constData(), data.size());
}

void RegisterPNGGraphicUnit()
{
    TPicture::RegisterFileFormat(QStringLiteral("png"), QStringLiteral("Portable network graphics (skinned controls)"),
                                 GraphicClassOf<TPNGGraphic>(QStringLiteral("TPNGGraphic")));
}
