#include "main/catalogue/CacheFiles.h"

#include "main/catalogue/Catalogue.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/FileHandle.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>

namespace CacheFiles {

namespace {

const QString Unticked = QStringLiteral("0");

void LoadOrFill(const QString& fileName, int count, const QString& filler, TStringList& list, bool saveMissing)
{
    if (Exists(fileName)) {
        LoadList(fileName, list);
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

// Three lines per entry; with wholeOnly unset a last entry cut short is left out.
bool LoadMarkList(const QString& fileName, TStringList& names, TStringList& ticks, TStringList& comments,
                  bool wholeOnly = true)
{
    TStringList lines;
    LoadList(fileName, lines);
    if (wholeOnly && lines.Count() % 3 != 0)
        return false;
    for (int i = 0; i + 2 < lines.Count(); i += 3) {
        names.Add(lines[i]);
        ticks.Add(lines[i + 1]);
        comments.Add(lines[i + 2]);
    }
    return true;
}

void SaveMarkList(const QString& fileName, const FolderCatalogue& lists)
{
    TStringList lines;
    for (int i = 0; i < lists.Count(); ++i) {
        lines.Add(lists.slBitMap[i]);
        lines.Add(i < lists.slFavorites.Count() ? lists.slFavorites[i] : Unticked);
        lines.Add(i < lists.slComment.Count() ? lists.slComment[i] : QString());
    }
    lines.SaveToFile(fileName);
}

}  // namespace

void RequireRegularFile(const QString& fileName)
{
    if (!QFileInfo(ToNativePath(fileName)).isFile())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fileName));
}

bool Exists(const QString& fileName)
{
    const QFileInfo info(ToNativePath(fileName));
    return info.exists() || info.isSymLink();
}

void LoadList(const QString& fileName, TStringList& list)
{
    RequireRegularFile(fileName);
    list.LoadFromFile(fileName);
}

void LoadMarks(const QString& cacheFolder, int count, TStringList& favorites, TStringList& comments, bool saveMissing)
{
    LoadOrFill(cacheFolder + Favorites, count, Unticked, favorites, saveMissing);
    LoadOrFill(cacheFolder + Comment, count, QString(), comments, saveMissing);
}

bool LoadSavedMarks(const QString& cacheFolder, TStringList& names, TStringList& ticks, TStringList& comments)
{
    try {
        if (LoadMarkList(cacheFolder + Marks, names, ticks, comments))
            return true;
    } catch (const Exception&) {
        // None, or a damaged one: a whole cache still has its names beside its marks.
    }
    names.Clear();
    ticks.Clear();
    comments.Clear();
    try {
        LoadList(cacheFolder + BitMap, names);
        LoadMarks(cacheFolder, names.Count(), ticks, comments, false);
    } catch (const Exception&) {
        return false;
    }
    return ticks.Count() == names.Count() && comments.Count() == names.Count();
}

void NoteArrivedMarks(const QString& cacheFolder, const QString& name, const QString& tick, const QString& comment)
{
    if ((tick == Unticked || tick.isEmpty()) && comment.isEmpty())
        return;
    if (!FitsOneLine(name) || !FitsOneLine(tick) || !FitsOneLine(comment))
        return;
    TStringList lines;
    lines.Add(name);
    lines.Add(tick);
    lines.Add(comment);
    const QByteArray bytes = lines.Text().toUtf8();
    const QByteArray path = QFile::encodeName(ToNativePath(cacheFolder + Arrived));
    FileHandle file(::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.fd() < 0)
        return;
    // One write: a kill leaves the note whole or without it. A failed note is let go.
    const ssize_t written = ::write(file.fd(), bytes.constData(), size_t(bytes.size()));
    static_cast<void>(written);
}

bool LoadArrivedMarks(const QString& cacheFolder, TStringList& names, TStringList& ticks, TStringList& comments)
{
    try {
        return Exists(cacheFolder + Arrived) && LoadMarkList(cacheFolder + Arrived, names, ticks, comments, false) &&
               names.Count() > 0;
    } catch (const Exception&) {
        return false;
    }
}

void LoadLists(const QString& cacheFolder, FolderCatalogue& lists)
{
    LoadList(cacheFolder + BitMap, lists.slBitMap);
    LoadList(cacheFolder + FileSize, lists.slFileSize);
    LoadList(cacheFolder + ImageWidth, lists.slImageWidth);
    LoadList(cacheFolder + ImageHeight, lists.slImageHeight);
    LoadList(cacheFolder + FileDateTime, lists.slFileDateTime);
    const int count = lists.slBitMap.Count();
    LoadMarks(cacheFolder, count, lists.slFavorites, lists.slComment);
    for (const TStringList* list : {&lists.slFileSize, &lists.slImageWidth, &lists.slImageHeight, &lists.slFileDateTime,
                                    &lists.slFavorites, &lists.slComment})
        if (list->Count() != count)
            throw EReadError(QStringLiteral("The cache lists of %1 differ in length").arg(cacheFolder));
}

void SaveLists(const QString& cacheFolder, const FolderCatalogue& lists, const std::function<void()>& writeStrip)
{
    // A FIFO, a device or a link to one in place of a cache file goes first,
    // so the save writes a file of its own instead of writing through it.
    for (const QString& file : {Marks, BitMap, FileSize, ImageWidth, ImageHeight, FileDateTime, Favorites, Comment, Strip}) {
        const QFileInfo info(ToNativePath(cacheFolder + file));
        if ((info.exists() || info.isSymLink()) && !info.isFile() && !info.isDir())
            QFile::remove(info.filePath());
    }
    SaveMarkList(cacheFolder + Marks, lists);
    const QString nameList = cacheFolder + BitMap;
    if (Exists(nameList) && !QFileInfo(ToNativePath(nameList)).isDir() && !QFile::remove(ToNativePath(nameList)))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\".").arg(nameList));
    // The marks went to the disk; the rest is made again from the folder when
    // a power cut leaves it damaged, and is left to the system's write-back.
    // A later file's flush would otherwise wait for the whole strip.
    constexpr ReplaceFlush later = ReplaceFlush::WrittenBack;
    lists.slFileSize.SaveToFile(cacheFolder + FileSize, later);
    lists.slImageWidth.SaveToFile(cacheFolder + ImageWidth, later);
    lists.slImageHeight.SaveToFile(cacheFolder + ImageHeight, later);
    lists.slFileDateTime.SaveToFile(cacheFolder + FileDateTime, later);
    lists.slFavorites.SaveToFile(cacheFolder + Favorites, later);
    lists.slComment.SaveToFile(cacheFolder + Comment, later);
    writeStrip();
    lists.slBitMap.SaveToFile(nameList, later);
    QFile::remove(ToNativePath(cacheFolder + Arrived));
}

}  // namespace CacheFiles
