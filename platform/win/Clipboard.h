#pragma once
// The clipboard: texts, pictures, lists of files and a notice when it changes.
// File lists travel as "text/uri-list" of native file URLs, so other programs
// can paste them; here they are drive paths.

#include <QByteArray>
#include <QImage>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class TGraphic;

namespace Win {

void SetClipboardText(const QString& text);
QString ClipboardText();

void SetClipboardPicture(const QImage& picture);
bool ClipboardHasPicture();
// A null image when the clipboard holds no picture.
QImage ClipboardPicture();

// Puts a picture together with the same picture as bytes of a MIME type (for
// programs that read that format); false when there is no clipboard.
bool SetClipboardPictureData(const QImage& picture, const QString& mimeType, const QByteArray& data);
// The clipboard's bytes of a MIME type; empty when it holds none.
QByteArray ClipboardData(const QString& mimeType);
// Pictures as a graphic class hands them over (TGraphic::SaveToClipboardFormat)
// and takes them back (LoadFromClipboardFormat, with the clipboard's picture as
// a CF_DIB block). Loading gives false when the clipboard holds no picture.
void SetClipboardGraphic(TGraphic& graphic);
bool LoadClipboardGraphic(TGraphic& graphic);

// Replaces the clipboard's contents with the files (drive paths).
void SetClipboardFiles(const QStringList& paths);
bool ClipboardHasFiles();
// The local files on the clipboard as drive paths, in order; empty when none.
QStringList ClipboardFiles();

// Calls notice whenever the clipboard's contents change, until context is
// destroyed or the returned connection is disconnected.
QMetaObject::Connection OnClipboardChange(QObject* context, std::function<void()> notice);

} // namespace Win
