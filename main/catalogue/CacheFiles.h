#pragma once
// The files of a cache folder: seven text lists, the strip "BMPThumb.bmp" and
// "slMarks.phr", the names saved with their ticks and comments.

#include <QHash>
#include <QString>
#include <functional>

class TStringList;
struct FolderCatalogue;

namespace CacheFiles {

inline const QString BitMap = QStringLiteral("slBitMap.phr");
inline const QString FileSize = QStringLiteral("slFileSize.phr");
inline const QString ImageWidth = QStringLiteral("slImageWidth.phr");
inline const QString ImageHeight = QStringLiteral("slImageHeight.phr");
inline const QString FileDateTime = QStringLiteral("slFileDateTime.phr");
inline const QString Favorites = QStringLiteral("slFavorites.phr");
inline const QString Comment = QStringLiteral("slComment.phr");
inline const QString Strip = QStringLiteral("BMPThumb.bmp");
// Three lines per entry (name, tick, comment), written before anything else
// of a save, so the marks keep their names whatever stops the save.
inline const QString Marks = QStringLiteral("slMarks.phr");
// The same three lines for each marked file that arrived (copied or moved in)
// while the cache waits to be written, appended as each file lands, so a
// command cut short keeps the marks of what it took over; gone with the next
// whole save.
inline const QString Arrived = QStringLiteral("slArrived.phr");

// Whether the one-entry-a-line lists can hold the text: no LF, no CR.
inline bool FitsOneLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

// The text with each line break (CR LF, CR, LF, and the other line and
// paragraph ends) made a blank, so that it fits one line of a list.
QString OneLine(const QString& text);

// Raises EFOpenError unless the file is a regular file (symbolic links
// followed): a cache file that is anything else (a FIFO, a device, a folder)
// is damaged and never opened, since a FIFO would block the read for good.
void RequireRegularFile(const QString& fileName);
// Whether the file is there at all, as a file of any kind or a folder.
bool Exists(const QString& fileName);
// LoadFromFile of a regular file; raises EFOpenError for anything else.
void LoadList(const QString& fileName, TStringList& list);

// Loads the tick and comment lists. A cache written before they existed gets
// a "0" tick and an empty comment for each of its count entries, saved at once
// when saveMissing is set (a failed save leaves them in memory only).
void LoadMarks(const QString& cacheFolder, int count, TStringList& favorites, TStringList& comments,
               bool saveMissing = true);

// A tick and a comment saved with a file name.
struct SavedMark {
    QString tick;
    QString comment;
};

// The marks of the last save that got as far as its marks, for the names
// asked, by name. From "slMarks.phr", read record by record (name, tick,
// comment; a comment is always one line there), so that the record of a file
// gone since keeps its lines to itself. When that file is missing or damaged
// (lines that make no whole records, a tick line that is no "0" or "1"), from
// "slBitMap.phr" and each mark list whose lines line up with it (a list that
// does not keeps none of its marks). Names without a saved mark are left out.
QHash<QString, SavedMark> LoadSavedMarks(const QString& cacheFolder, const TStringList& names);

// Appends an arrived file's tick and comment to "slArrived.phr" (nothing for an
// unmarked file or one whose name or comment does not fit a line). A failed
// note is let go: the cache's own save, which follows, holds the marks as well.
void NoteArrivedMarks(const QString& cacheFolder, const QString& name, const QString& tick, const QString& comment);
// Takes back the last note of "slArrived.phr" for the name (the file did not
// arrive after all); the list is replaced whole, or removed when nothing stays.
void ForgetArrivedMarks(const QString& cacheFolder, const QString& name);
// The notes of "slArrived.phr" for the given names (none when it is missing or unreadable).
QHash<QString, SavedMark> LoadArrivedMarks(const QString& cacheFolder, const TStringList& names);

// Loads the seven lists of a cache whose "slBitMap.phr" exists. Raises the
// platform's file error when a list is missing or no regular file and
// EReadError when the lists differ in length.
void LoadLists(const QString& cacheFolder, FolderCatalogue& lists);

// Writes "slMarks.phr" and then the seven lists, calling writeStrip between
// them. "slBitMap.phr" is removed once the marks are safe and written last, so
// a save cut short leaves no cache that validates and loses no mark. Only the
// marks wait for the disk: the lists and the strip (writeStrip writes it with
// ReplaceFlush::WrittenBack) are replaced whole, and rebuilt from the folder
// should a power cut damage them. The arrived marks go once the save is whole.
void SaveLists(const QString& cacheFolder, const FolderCatalogue& lists, const std::function<void()>& writeStrip);

}  // namespace CacheFiles
