#include "platform/win/Clipboard.h"

#include "platform/core/Limits.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QObject>
#include <QScopedValueRollback>
#include <QUrl>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <xcb/xcb.h>

namespace Win {

namespace {
QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

// A reply of the X server, freed as xcb wants.
template <class Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The atom naming the clipboard on the X server, asked for once per
// connection (it stays the same while the server runs); none when the server
// does not answer.
xcb_atom_t ClipboardAtom(xcb_connection_t* connection)
{
    static xcb_connection_t* askedOf = nullptr;
    static xcb_atom_t atom = XCB_NONE;
    if (connection != askedOf) {
        static constexpr char name[] = "CLIPBOARD";
        const XReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr),
            &std::free);
        askedOf = reply ? connection : nullptr;
        atom = reply ? reply->atom : XCB_NONE;
    }
    return atom;
}

// Whether the X display's clipboard has no owner, and so offers nothing: one
// question to the X server. Qt asks the server for the owner again for every
// format it looks for, and lists the image formats first, which loads every
// image-format plugin; the main window asks at start-up. False where the
// program runs on no X display.
bool NoOneOwnsTheX11Clipboard()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const xcb_atom_t atom = connection ? ClipboardAtom(connection) : XCB_NONE;
    if (atom == XCB_NONE)
        return false;
    const XReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr), &std::free);
    return owner && owner->owner == XCB_NONE;
}

// While a graphic hands itself over, the formats it puts on the clipboard are
// gathered here and land together with its picture, as the platform's
// clipboard holds every format set between opening and closing it.
QMimeData* openClipboard = nullptr;
}  // namespace

void EmptyClipboard() { clipboard().clear(); }

void SetClipboardText(const QString& text) { clipboard().setText(text); }

namespace {

// The formats the picture classes read besides Qt's own image: every MIME
// type of an image reader (PNG, GIF, BMP, JPEG ...), in the clipboard's order.
QStringList PictureFormatsOf(const QMimeData& data)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    QStringList formats;
    for (const QString& format : data.formats())
        if (readable.contains(format.toLatin1()))
            formats.append(format);
    return formats;
}

}  // namespace

bool ClipboardHasPicture()
{
    if (NoOneOwnsTheX11Clipboard())
        return false;
    const QMimeData* data = clipboard().mimeData();
    return data && (data->hasImage() || !PictureFormatsOf(*data).isEmpty());
}

QImage ClipboardPicture()
{
    // Qt's readers refuse pictures of more than 128 MB; the program's own cap
    // on pixels is the bound here.
    static const bool raised = [] {
        QImageReader::setAllocationLimit(int(limits::MaxPixelCount * 4 / (1024 * 1024)));
        return true;
    }();
    (void)raised;
    const QMimeData* data = clipboard().mimeData();
    if (!data)
        return QImage();
    // A picture past that cap is refused by its size, before it is decoded.
    for (const QString& format : PictureFormatsOf(*data)) {
        QByteArray bytes = data->data(format);
        QBuffer buffer(&bytes);
        const QSize size = QImageReader(&buffer).size();
        if (size.isValid() && int64_t(size.width()) * size.height() > limits::MaxPixelCount)
            throw Exception(QStringLiteral("The picture in the clipboard is too large: %1 x %2 pixels")
                                .arg(size.width())
                                .arg(size.height()));
    }
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return image;
    }
    for (const QString& format : PictureFormatsOf(*data)) {
        const QImage image = QImage::fromData(data->data(format));
        if (!image.isNull())
            return image;
    }
    return QImage();
}

bool SetClipboardPictureData(const QImage& picture, const QString& mimeType, const QByteArray& data)
{
    if (!QGuiApplication::instance())
        return false;
    auto mime = std::make_unique<QMimeData>();
    QMimeData* target = openClipboard ? openClipboard : mime.get();
    target->setImageData(picture);
    target->setData(mimeType, data);
    if (!openClipboard)
        clipboard().setMimeData(mime.release());
    return true;
}

void SetClipboardGraphic(TGraphic& graphic)
{
    unsigned format = 0;
    QByteArray data;
    std::vector<TRGBQuad> palette;
    auto mime = std::make_unique<QMimeData>();
    {
        const QScopedValueRollback<QMimeData*> open(openClipboard, mime.get());
        graphic.SaveToClipboardFormat(format, data, palette);
    }
    if (format != CF_BITMAP && format != CF_DIB)
        throw EInvalidGraphic(QStringLiteral("Unsupported clipboard format"));
    TBitmap bitmap;
    bitmap.LoadFromDIB(data);
    mime->setImageData(bitmap.ToQImage());
    clipboard().setMimeData(mime.release());
}

bool LoadClipboardGraphic(TGraphic& graphic)
{
    const QImage picture = ClipboardPicture();
    if (picture.isNull())
        return false;
    TBitmap bitmap;
    bitmap.FromQImage(picture);
    graphic.LoadFromClipboardFormat(CF_DIB, bitmap.ToDIB(), bitmap.Palette());
    return true;
}

const QString FileListFormat = QStringLiteral("application/x-pixvale-file-list");

namespace {

constexpr int FileListHeaderBytes = 20;
const QString UriListFormat = QStringLiteral("text/uri-list");
const QString GnomeFilesFormat = QStringLiteral("x-special/gnome-copied-files");

QStringList LocalFilesOf(const QList<QByteArray>& lines)
{
    QStringList paths;
    for (const QByteArray& line : lines) {
        const QByteArray text = line.trimmed();
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(text);
        if (url.isLocalFile())
            paths.append(ToDrivePath(url.toLocalFile()));
    }
    return paths;
}

}  // namespace

QByteArray FileListBlock(const QString& listText)
{
    const QByteArray names = listText.toLocal8Bit();
    const qsizetype size = names.size() + FileListHeaderBytes + 2;
    QByteArray block;
    try {
        block = QByteArray(size, '\0');
    } catch (const std::bad_alloc&) {
        throw Exception(QStringLiteral("Could not allocate memory."));
    }
    block[0] = char(FileListHeaderBytes);  // the list's offset, a little-endian 32-bit field
    std::memcpy(block.data() + FileListHeaderBytes, names.constData(), size_t(names.size()));
    return block;
}

void CopyFilesToClipboard(const QString& listText)
{
    const QByteArray block = FileListBlock(listText);
    QByteArray uriList;
    QByteArray gnomeFiles("copy");
    for (const QString& path : listText.split(QChar(0), Qt::SkipEmptyParts)) {
        const QByteArray url = QUrl::fromLocalFile(ToNativePath(path)).toEncoded();
        uriList += url + "\r\n";
        gnomeFiles += '\n' + url;
    }
    auto* data = new QMimeData;
    data->setData(FileListFormat, block);
    data->setData(UriListFormat, uriList);
    data->setData(GnomeFilesFormat, gnomeFiles);
    clipboard().setMimeData(data);
}

QStringList ClipboardFiles()
{
    const QMimeData* data = clipboard().mimeData();
    if (!data)
        return {};
    if (data->hasFormat(UriListFormat))
        return LocalFilesOf(data->data(UriListFormat).split('\n'));
    if (data->hasFormat(GnomeFilesFormat)) {
        QList<QByteArray> lines = data->data(GnomeFilesFormat).split('\n');
        if (!lines.isEmpty())
            lines.removeFirst();  // "copy" or "cut"
        return LocalFilesOf(lines);
    }
    return {};
}

bool ClipboardHasFiles() { return !NoOneOwnsTheX11Clipboard() && !ClipboardFiles().isEmpty(); }

QMetaObject::Connection OnClipboardChange(QObject* context, std::function<void()> notice)
{
    return QObject::connect(&clipboard(), &QClipboard::dataChanged, context, std::move(notice));
}

}  // namespace Win
