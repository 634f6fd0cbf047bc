#include "main/catalogue/CacheFiles.h"

#include "main/catalogue/Catalogue.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"

#include <QFile>

namespace CacheFiles {

namespace {

void LoadOrFill(const QString& fileName, int count, const QString& filler, TStringList& list, bool saveMissing)
{
    if (FileExists(fileName)) {
        list.LoadFromFile(fileName);
        return;
    }
    list.Clear();
    for (int i = 0; i < count; ++i)
        list.Add(filler);
    if (!saveMissing)
        return;
    try {
        list.SaveToFile(fileName);
    } catch (const Exception&) {
        // A cache on a read-only place keeps the marks in memory only.
    }
}

}  // namespace

void LoadMarks(const QString& cacheFolder, int count, TStringList& favorites, TStringList& comments, bool saveMissing)
{
    LoadOrFill(cacheFolder + Favorites, count, QStringLiteral("0"), favorites, saveMissing);
    LoadOrFill(cacheFolder + Comment, count, QString(), comments, saveMissing);
}

void LoadLists(const QString& cacheFolder, FolderCatalogue& lists)
{
    lists.slBitMap.LoadFromFile(cacheFolder + BitMap);
    lists.slFileSize.LoadFromFile(cacheFolder + FileSize);
    lists.slImageWidth.LoadFromFile(cacheFolder + ImageWidth);
    lists.slImageHeight.LoadFromFile(cacheFolder + ImageHeight);
    lists.slFileDateTime.LoadFromFile(cacheFolder + FileDateTime);
    const int count = lists.slBitMap.Count();
    LoadMarks(cacheFolder, count, lists.slFavorites, lists.slComment);
    for (const TStringList* list : {&lists.slFileSize, &lists.slImageWidth, &lists.slImageHeight, &lists.slFileDateTime,
                                    &lists.slFavorites, &lists.slComment})
        if (list->Count() != count)
            throw EReadError(QStringLiteral("The cache lists of %1 differ in length").arg(cacheFolder));
}

void SaveLists(const QString& cacheFolder, const FolderCatalogue& lists, const std::function<void()>& writeStrip)
{
    const QString nameList = cacheFolder + BitMap;
    if (FileExists(nameList) && !QFile::remove(ToNativePath(nameList)))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\".").arg(nameList));
    lists.slFileSize.SaveToFile(cacheFolder + FileSize);
    lists.slImageWidth.SaveToFile(cacheFolder + ImageWidth);
    lists.slImageHeight.SaveToFile(cacheFolder + ImageHeight);
    lists.slFileDateTime.SaveToFile(cacheFolder + FileDateTime);
    lists.slFavorites.SaveToFile(cacheFolder + Favorites);
    lists.slComment.SaveToFile(cacheFolder + Comment);
    writeStrip();
    lists.slBitMap.SaveToFile(nameList);
}

}  // namespace CacheFiles
