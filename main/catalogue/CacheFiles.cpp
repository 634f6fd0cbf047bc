#include "main/catalogue/CacheFiles.h"

#include "main/catalogue/Catalogue.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/FileHandle.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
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

bool IsTick(const QString& line) { return line == Unticked || line == QLatin1String("1"); }

// The records of a mark list for the wanted names, read by the list's own
// structure: three lines each (name, tick, comment), whatever names the folder
// holds now. Reading stops at the first record that is cut short or has no
// tick; false then, as the list is damaged (the whole records before it are
// kept). The first record of a name wins.
bool LoadMarkList(const QString& fileName, const QSet<QString>& wanted, QHash<QString, SavedMark>& marks)
{
    TStringList lines;
    LoadList(fileName, lines);
    const int n = lines.Count();
    for (int p = 0; p < n; p += 3) {
        if (p + 2 >= n || !IsTick(lines[p + 1]))
            return false;
        if (wanted.contains(lines[p]) && !marks.contains(lines[p]))
            marks.insert(lines[p], SavedMark{lines[p + 1], lines[p + 2]});
    }
    return true;
}

void SaveMarkList(const QString& fileName, const FolderCatalogue& lists)
{
    TStringList lines;
    for (int i = 0; i < lists.Count(); ++i) {
        lines.Add(lists.slBitMap[i]);
        lines.Add(i < lists.slFavorites.Count() ? lists.slFavorites[i] : Unticked);
        // One line whatever the comment holds, so every record keeps its three lines.
        lines.Add(i < lists.slComment.Count() ? OneLine(lists.slComment[i]) : QString());
    }
    lines.SaveToFile(fileName);
}

}  // namespace

QString OneLine(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\v\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QString line = text;
    return line.replace(lineBreak, QStringLiteral(" "));
}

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

QSet<QString> NameSet(const TStringList& names)
{
    QSet<QString> set;
    for (int i = 0; i < names.Count(); ++i)
        set.insert(names[i]);
    return set;
}

QHash<QString, SavedMark> LoadSavedMarks(const QString& cacheFolder, const TStringList& names)
{
    const QSet<QString> wanted = NameSet(names);
    QHash<QString, SavedMark> marks;
    try {
        if (Exists(cacheFolder + Marks) && LoadMarkList(cacheFolder + Marks, wanted, marks))
            return marks;
    } catch (const Exception&) {
        // A damaged one: the lists may still have the names beside the marks.
    }
    marks.clear();
    TStringList cachedNames, ticks, comments;
    try {
        LoadList(cacheFolder + BitMap, cachedNames);
        LoadMarks(cacheFolder, cachedNames.Count(), ticks, comments, false);
    } catch (const Exception&) {
        return marks;
    }
    const int count = cachedNames.Count();
    const bool ticksLineUp = ticks.Count() == count;
    const bool commentsLineUp = comments.Count() == count;
    for (int i = count - 1; i >= 0; --i) {
        if (wanted.contains(cachedNames[i]))
            marks.insert(cachedNames[i],
                         SavedMark{ticksLineUp ? ticks[i] : Unticked, commentsLineUp ? comments[i] : QString()});
    }
    return marks;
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

void ForgetArrivedMarks(const QString& cacheFolder, const QString& name)
{
    const QString fileName = cacheFolder + Arrived;
    try {
        if (!Exists(fileName))
            return;
        TStringList lines;
        LoadList(fileName, lines);
        int last = -1;
        for (int p = 0; p + 2 < lines.Count(); p += 3)
            if (lines[p] == name)
                last = p;
        if (last < 0)
            return;
        for (int i = 0; i < 3; ++i)
            lines.Delete(last);
        if (lines.Count() == 0)
            QFile::remove(ToNativePath(fileName));
        else
            lines.SaveToFile(fileName);
    } catch (const Exception&) {
        // A note left behind names a file that is not there: no file takes it.
    }
}

QHash<QString, SavedMark> LoadArrivedMarks(const QString& cacheFolder, const TStringList& names)
{
    QHash<QString, SavedMark> marks;
    try {
        if (Exists(cacheFolder + Arrived))
            LoadMarkList(cacheFolder + Arrived, NameSet(names), marks);
    } catch (const Exception&) {
        marks.clear();
    }
    return marks;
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
    for (const QString& file :
         {Marks, BitMap, FileSize, ImageWidth, ImageHeight, FileDateTime, Favorites, Comment, Strip}) {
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
