#include "platform/win/Clipboard.h"

#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QUrl>

namespace Win {

namespace {
QClipboard& clipboard()
{
    return *QGuiApplication::clipboard();
}
} // namespace

void SetClipboardText(const QString& text)
{
    clipboard().setText(text);
}

QString ClipboardText()
{
    return clipboard().text();
}

void SetClipboardPicture(const QImage& picture)
{
    clipboard().setImage(picture);
}

bool ClipboardHasPicture()
{
    const QMimeData* data = clipboard().mimeData();
    return data && data->hasImage();
}

QImage ClipboardPicture()
{
    return ClipboardHasPicture() ? clipboard().image() : QImage();
}

bool SetClipboardPictureData(const QImage& picture, const QString& mimeType, const QByteArray& data)
{
    if (!QGuiApplication::instance())
        return false;
    auto* mime = new QMimeData;
    mime->setImageData(picture);
    mime->setData(mimeType, data);
    clipboard().setMimeData(mime);
    return true;
}

QByteArray ClipboardData(const QString& mimeType)
{
    const QMimeData* data = QGuiApplication::instance() ? clipboard().mimeData() : nullptr;
    return data && data->hasFormat(mimeType) ? data->data(mimeType) : QByteArray();
}

void SetClipboardGraphic(TGraphic& graphic)
{
    unsigned format = 0;
    QByteArray data;
    std::vector<TRGBQuad> palette;
    graphic.SaveToClipboardFormat(format, data, palette);
    if (format != CF_BITMAP && format != CF_DIB)
        throw EInvalidGraphic(QStringLiteral("Unsupported clipboard format"));
    TBitmap bitmap;
    bitmap.LoadFromDIB(data);
    SetClipboardPicture(bitmap.ToQImage());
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

void SetClipboardFiles(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(ToNativePath(path)));
    auto* data = new QMimeData;
    data->setUrls(urls);
    clipboard().setMimeData(data);
}

QStringList ClipboardFiles()
{
    QStringList paths;
    const QMimeData* data = clipboard().mimeData();
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.append(ToDrivePath(url.toLocalFile()));
    return paths;
}

bool ClipboardHasFiles()
{
    return !ClipboardFiles().isEmpty();
}

QMetaObject::Connection OnClipboardChange(QObject* context, std::function<void()> notice)
{
    return QObject::connect(&clipboard(), &QClipboard::dataChanged, context, std::move(notice));
}

} // namespace Win
