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

// Leaves the clipboard holding nothing.
void EmptyClipboard();

void SetClipboardText(const QString& text);

// Whether the clipboard offers a format a picture class reads: Qt's image, or
// the bytes of any image type Qt's readers know ("image/png", "image/gif" ...).
bool ClipboardHasPicture();
// The first of those formats that decodes; a null image when none does.
// Raises Exception("The picture in the clipboard is too large: W x H pixels")
// for a picture of more pixels than the program's cap.
QImage ClipboardPicture();

// Puts a picture together with the same picture as bytes of a MIME type (for
// programs that read that format); false when there is no clipboard.
bool SetClipboardPictureData(const QImage& picture, const QString& mimeType, const QByteArray& data);
// Pictures as a graphic class hands them over (TGraphic::SaveToClipboardFormat)
// and takes them back (LoadFromClipboardFormat, with the clipboard's picture as
// a CF_DIB block). Loading gives false when the clipboard holds no picture.
void SetClipboardGraphic(TGraphic& graphic);
bool LoadClipboardGraphic(TGraphic& graphic);

// The platform's file-list block (CF_HDROP) for a list text, the drive paths
// each followed by one zero character: a 20-byte header (the list's offset 20,
// then four zero fields, the last saying the names are 8-bit text), the names
// in the system's 8-bit encoding each ended by a zero byte, and two zero bytes;
// L + 22 bytes for a list of L bytes. Raises Exception "Could not allocate
// memory." when no block of that size can be had.
QByteArray FileListBlock(const QString& listText);
// The clipboard format under which Pixvale offers that block.
extern const QString FileListFormat;
// Replaces the clipboard's contents with the files of a list text (as above):
// the block under FileListFormat, "text/uri-list" and
// "x-special/gnome-copied-files" ("copy" and the files) of native file URLs,
// so that file managers paste the files. Nothing changes when it raises.
void CopyFilesToClipboard(const QString& listText);
bool ClipboardHasFiles();
// The local files on the clipboard as drive paths, in order, from
// "text/uri-list", else from "x-special/gnome-copied-files" (a "cut" there is
// read as the files, like a copy); empty when none.
QStringList ClipboardFiles();

// Calls notice whenever the clipboard's contents change, until context is
// destroyed or the returned connection is disconnected.
QMetaObject::Connection OnClipboardChange(QObject* context, std::function<void()> notice);

}  // namespace Win
