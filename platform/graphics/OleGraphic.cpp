/*
 * Finds out what a stream holds by its content and wraps the graphic that loads it. LoadFromStream
 * copies the rest of the stream into memory, so that each attempt starts again from the first
 * byte, and asks BySignature first; without a match it walks the picture registry through TryLoad.
 * Drawing, saving and assigning then go to the held graphic.
 */
#include "platform/graphics/OleGraphic.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"

#include <QStringList>

namespace {

// Loads bytes with a graphic; nullptr when the class refuses them or reads nothing.
std::unique_ptr<TGraphic> TryLoad(std::unique_ptr<TGraphic> graphic, const QByteArray& bytes)
{
    TMemoryStream stream(bytes);
    try {
        graphic->LoadFromStream(stream);
    } catch (const Exception&) {
        return nullptr;
    }
    return graphic->Empty() ? nullptr : std::move(graphic);
}

std::unique_ptr<TGraphic> BySignature(const QByteArray& bytes)
{
    if (bytes.startsWith("BM"))
        return std::make_unique<TBitmap>();
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return std::make_unique<TJPEGImage>();
    // The length is given because the signature holds zero bytes, at which a plain C string would
    // end.
    if (bytes.startsWith(QByteArray("\0\0\1\0", 4)))
        return std::make_unique<TIcon>();
    return nullptr;
}

}  // namespace

void TOleGraphic::LoadFromStream(TStream& stream)
{
    QByteArray bytes(qsizetype(std::max<int64_t>(0, stream.Remaining())), Qt::Uninitialized);
    bytes.resize(qsizetype(stream.Read(bytes.data(), bytes.size())));

    std::unique_ptr<TGraphic> loaded;
    if (auto known = BySignature(bytes)) {
        // The platform's own formats report their errors as they are.
        TMemoryStream source(bytes);
        known->LoadFromStream(source);
        loaded = std::move(known);
    } else {
        // The list starts with this class's own name: its registry entry would otherwise create
        // another such loader, which would walk the same list without end. A class registered for
        // several extensions is also tried just once.
        QStringList tried = {ClassName()};
        const auto& formats = TPicture::FileFormats();
        for (auto entry = formats.rbegin(); entry != formats.rend() && !loaded; ++entry) {
            if (tried.contains(entry->graphicClass.name))
                continue;
            tried << entry->graphicClass.name;
            loaded = TryLoad(entry->graphicClass.create(), bytes);
        }
    }
    if (!loaded)
        throw EInvalidGraphic(QStringLiteral("The picture format of the file is not recognised"));
    // Reached only after a successful load, so a failure keeps the earlier graphic.
    graphic_ = std::move(loaded);
    Changed();
}

void TOleGraphic::SaveToStream(TStream& stream)
{
    if (graphic_)
        graphic_->SaveToStream(stream);
}

void TOleGraphic::AssignTo(TGraphic& dest) const
{
    if (!graphic_)
        TGraphic::AssignTo(dest);
    else
        dest.Assign(*graphic_);
}

void TOleGraphic::Draw(TCanvas& canvas, const TRect& rect)
{
    if (graphic_)
        graphic_->Draw(canvas, rect);
}

void RegisterOleGraphicUnit()
{
    TPicture::RegisterFileFormat(QString(), QString(), GraphicClassOf<TOleGraphic>(QStringLiteral("TOleGraphic")));
}
