/*
 * Keeps two process-wide lists that tie file extensions and clipboard formats to graphic classes,
 * and a holder that creates its graphic from them. Loading looks a class up from the end of its
 * list, creates an object, lets it read the data and only then puts it in the holder, so a load
 * that raises leaves the old graphic in place. Registering appends to the same vectors and
 * unregistering erases from them, so pointers to their entries must not be kept across such a
 * change.
 */
#include "platform/graphics/Picture.h"

#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"

#include <algorithm>

namespace {
// Built on the first call, so a registration made while other static objects are being set up
// still finds the list with its starting entries.
std::vector<TFileFormatEntry>& FileFormatList()
{
    static std::vector<TFileFormatEntry> list = {
        {QStringLiteral("wmf"), QStringLiteral("Metafiles"), 0, GraphicClassOf<TMetafile>(QStringLiteral("TMetafile"))},
        {QStringLiteral("emf"), QStringLiteral("Enhanced Metafiles"), 0,
         GraphicClassOf<TMetafile>(QStringLiteral("TMetafile"))},
        {QStringLiteral("ico"), QStringLiteral("Icons"), 0, GraphicClassOf<TIcon>(QStringLiteral("TIcon"))},
        {QStringLiteral("bmp"), QStringLiteral("Bitmaps"), 0, GraphicClassOf<TBitmap>(QStringLiteral("TBitmap"))},
    };
    return list;
}

std::vector<TClipboardFormatEntry>& ClipboardFormatList()
{
    static std::vector<TClipboardFormatEntry> list = {
        {CF_METAFILEPICT, GraphicClassOf<TMetafile>(QStringLiteral("TMetafile"))},
        {CF_ENHMETAFILE, GraphicClassOf<TMetafile>(QStringLiteral("TMetafile"))},
        {CF_BITMAP, GraphicClassOf<TBitmap>(QStringLiteral("TBitmap"))},
    };
    return list;
}

// The extension of a drive path's file name, without the dot ("" when none).
QString ExtensionOf(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the file name belongs to a folder, and a missing dot gives -1; both count as no
    // extension.
    if (dot < FileNameStart(fileName))
        return QString();
    return fileName.mid(dot + 1);
}
}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }

TBitmap& TPicture::Bitmap()
{
    // An empty holder takes the same path, since the cast of a null pointer is null. The returned
    // reference holds until the graphic is replaced.
    auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get());
    if (!bitmap) {
        auto fresh = std::make_unique<TBitmap>();
        bitmap = fresh.get();
        graphic_ = std::move(fresh);
    }
    return *bitmap;
}

int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }

int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void TPicture::LoadFromFile(const QString& fileName)
{
    const QString extension = ExtensionOf(fileName);
    const TGraphicClass* graphicClass = FindFileFormat(extension);
    if (!graphicClass)
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    std::unique_ptr<TGraphic> graphic = graphicClass->create();
    graphic->OnProgress = OnProgress;
    graphic->LoadFromFile(fileName);
    graphic_ = std::move(graphic);
}

void TPicture::LoadFromClipboardFormat(unsigned format, const QByteArray& data, const std::vector<TRGBQuad>& palette)
{
    const auto& list = ClipboardFormatList();
    const auto entry = std::find_if(list.rbegin(), list.rend(),
                                    [format](const TClipboardFormatEntry& e) { return e.format == format; });
    if (entry == list.rend())
        throw EInvalidGraphic(QStringLiteral("Unsupported clipboard format"));
    std::unique_ptr<TGraphic> graphic = entry->graphicClass.create();
    graphic->LoadFromClipboardFormat(format, data, palette);
    graphic_ = std::move(graphic);
}

void TPicture::Assign(const TGraphic* graphic)
{
    if (!graphic) {
        graphic_.reset();
        return;
    }
    if (graphic == graphic_.get())
        return;
    // A copy of the same class when the registry knows it and the class can copy
    // the source, else a bitmap.
    std::unique_ptr<TGraphic> copy;
    // Here the class matters, not the extension, so the first entry of that name will do:
    // TMetafile is listed under both wmf and emf.
    for (const TFileFormatEntry& entry : FileFormats())
        if (entry.graphicClass.name == graphic->ClassName()) {
            copy = entry.graphicClass.create();
            break;
        }
    if (copy) {
        try {
            // Only a failed conversion leads to the bitmap; other exceptions leave the method with
            // the holder unchanged.
            copy->Assign(*graphic);
        } catch (const EConvertError&) {
            copy.reset();
        }
    }
    if (!copy) {
        copy = std::make_unique<TBitmap>();
        copy->Assign(*graphic);
    }
    graphic_ = std::move(copy);
}

void TPicture::RegisterFileFormat(const QString& extension, const QString& description,
                                  const TGraphicClass& graphicClass)
{
    // Lower-cased to match FindFileFormat. That method strips a leading dot from what it looks
    // for, not from the entries, so register "gif", not ".gif".
    FileFormatList().push_back({extension.toLower(), description, 0, graphicClass});
}

void TPicture::RegisterClipboardFormat(unsigned format, const TGraphicClass& graphicClass)
{
    ClipboardFormatList().push_back({format, graphicClass});
}

void TPicture::UnregisterGraphicClass(const QString& className)
{
    // Both lists are searched by exact class name. An extension the class had taken over falls
    // back to the class registered for it before, if that is still listed.
    std::erase_if(FileFormatList(), [&](const TFileFormatEntry& e) { return e.graphicClass.name == className; });
    std::erase_if(ClipboardFormatList(),
                  [&](const TClipboardFormatEntry& e) { return e.graphicClass.name == className; });
}

const std::vector<TFileFormatEntry>& TPicture::FileFormats() { return FileFormatList(); }

const std::vector<TClipboardFormatEntry>& TPicture::ClipboardFormats() { return ClipboardFormatList(); }

const TGraphicClass* TPicture::FindFileFormat(const QString& extension)
{
    QString wanted = extension.toLower();
    if (wanted.startsWith(QLatin1Char('.')))
        wanted.remove(0, 1);
    const auto& list = FileFormatList();
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
        if (entry->extension == wanted)
            return &entry->graphicClass;
    return nullptr;
}

unsigned TPicture::RegisterClipboardFormatName(const QString& name)
{
    // Registered formats are numbered from 0xC000, one number per name
    // (names compared without regard to case), as the system numbers them.
    static std::vector<QString> names;
    // The number is the name's place in the list: the first name gets 0xC000, the second 0xC001.
    // Names must therefore keep their order and never be removed.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return unsigned(0xC000 + i);
    names.push_back(name);
    return unsigned(0xC000 + names.size() - 1);
}
