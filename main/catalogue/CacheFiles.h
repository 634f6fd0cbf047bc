#pragma once
// The files of a cache folder: seven text lists and the strip "BMPThumb.bmp".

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

// Loads the tick and comment lists. A cache written before they existed gets
// a "0" tick and an empty comment for each of its count entries, saved at once
// when saveMissing is set (a failed save leaves them in memory only).
void LoadMarks(const QString& cacheFolder, int count, TStringList& favorites, TStringList& comments, bool saveMissing = true);

// Loads the seven lists of a cache whose "slBitMap.phr" exists. Raises the
// platform's file error when a list is missing and EReadError when the lists
// differ in length.
void LoadLists(const QString& cacheFolder, FolderCatalogue& lists);

// Writes the seven lists, calling writeStrip between them. "slBitMap.phr" is
// removed first and written last, so a save cut short leaves no cache that
// validates.
void SaveLists(const QString& cacheFolder, const FolderCatalogue& lists, const std::function<void()>& writeStrip);

}  // namespace CacheFiles
