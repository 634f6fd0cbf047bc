#include "platform/classes/FileSearch.h"

#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

struct TSearchState {
    QString folder;  // native folder
    // The folder's entries when the search started: each name as the program
    // holds it and as the file system holds it.
    struct Entry {
        QString name;
        QByteArray native;
    };
    std::vector<Entry> entries;
    size_t next = 0;
    QString mask;
    int attr = 0;
};

namespace {

// A directory is a directory and nothing else; read-only is the mode's write
// bits alone (an access test would pass for root, and cost a call per file).
int attributesOf(const QString& name, const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return faDirectory;
    int attr = 0;
    if (name.startsWith('.'))
        attr |= faHidden;
    if ((info.st_mode & 0222) == 0)
        attr |= faReadOnly;
    if (S_ISREG(info.st_mode))
        attr |= faArchive;
    return attr;
}

// What a native path names, links followed; false when nothing is there.
bool statOf(const QByteArray& nativePath, struct stat& info) { return ::stat(nativePath.constData(), &info) == 0; }

// Case-insensitive wildcard match of name against pattern ("*" and "?").
bool wildcardMatch(const QString& name, const QString& pattern)
{
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern.at(p) == '?' || pattern.at(p).toCaseFolded() == name.at(n).toCaseFolded())) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == '*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == '*')
        ++p;
    return p == pattern.size();
}

void describe(TSearchRec& rec, const QString& name, const struct stat& info)
{
    rec.Name = name;
    rec.Attr = attributesOf(name, info);
    rec.Size = S_ISDIR(info.st_mode) ? 0 : int64_t(info.st_size);
    rec.Time = ToFileTime(
        QDateTime::fromMSecsSinceEpoch(int64_t(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000));
}

// An entry of a native folder as the folder itself tells it: its name as the
// file system holds it, and its type (DT_DIR, DT_REG, DT_LNK, ...; DT_UNKNOWN
// where the file system does not tell).
struct NativeEntry {
    QByteArray name;
    unsigned char type = DT_UNKNOWN;
};

// The entries of a native folder, "." and ".." left out.
std::vector<NativeEntry> NativeEntries(const QString& nativeFolder)
{
    std::vector<NativeEntry> entries;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(nativeFolder).constData()), &::closedir);
    while (const dirent* entry = dir ? ::readdir(dir.get()) : nullptr) {
        const QByteArray native(entry->d_name);
        if (native != "." && native != "..")
            entries.push_back({native, entry->d_type});
    }
    return entries;
}

// Moves the search to its next match and fills rec; false at the end.
bool advance(TSearchRec& rec)
{
    TSearchState& state = *rec.FindHandle;
    const QByteArray folder = QFile::encodeName(state.folder) + '/';
    while (state.next < state.entries.size()) {
        const TSearchState::Entry& entry = state.entries[state.next++];
        if (!MatchesMask(entry.name, state.mask))
            continue;
        struct stat info {};
        if (!statOf(folder + entry.native, info))
            continue;  // gone since the search started, or a dangling link
        if (attributesOf(entry.name, info) & ~state.attr & (faHidden | faSysFile | faDirectory))
            continue;
        describe(rec, entry.name, info);
        return true;
    }
    return false;
}

}  // namespace

bool MatchesMask(const QString& name, const QString& mask)
{
    // "name.*" also matches "name" with no extension, so "*.*" matches every name.
    if (mask.endsWith(QStringLiteral(".*")) && wildcardMatch(name, mask.chopped(2)))
        return true;
    return wildcardMatch(name, mask);
}

int FindFirst(const QString& path, int attr, TSearchRec& rec)
{
    FindClose(rec);
    auto state = std::make_shared<TSearchState>();
    state->folder = ToNativePath(ExtractFilePath(path));
    if (state->folder.isEmpty())
        state->folder = QStringLiteral(".");
    state->mask = ExtractFileName(path);
    state->attr = attr;
    if (!QFileInfo(state->folder).isDir())
        return frPathNotFound;
    for (const NativeEntry& native : NativeEntries(state->folder)) {
        // A name no program name holds exactly is left out: it could only
        // be reached through another name, which may be another file's.
        const QString name = ProgramName(native.name);
        if (!name.isEmpty())
            state->entries.push_back({name, native.name});
    }
    rec.FindHandle = std::move(state);
    if (advance(rec))
        return frFound;
    FindClose(rec);
    return frFileNotFound;
}

QStringList UnlistedNames(const QString& folder)
{
    QStringList names;
    for (const NativeEntry& native : NativeEntries(ToNativePath(IncludeTrailingBackslash(folder))))
        if (ProgramName(native.name).isEmpty())
            names.append(ShownNativeName(native.name));
    return names;
}

QStringList SubFolderNames(const QString& folder)
{
    QStringList names;
    const QString nativeFolder = ToNativePath(IncludeTrailingBackslash(folder));
    const QByteArray prefix = QFile::encodeName(nativeFolder) + '/';
    for (const NativeEntry& native : NativeEntries(nativeFolder)) {
        // The folder's own word is enough for folders and plain files; a link
        // is followed, and an entry of an untold type looked at.
        bool isFolder = native.type == DT_DIR;
        if (native.type == DT_LNK || native.type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = statOf(prefix + native.name, info) && S_ISDIR(info.st_mode);
        }
        if (!isFolder)
            continue;
        const QString name = ProgramName(native.name);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool FindEntry(const QString& path, TSearchRec& rec)
{
    FindClose(rec);
    const QString name = ExtractFileName(path);
    struct stat info {};
    if (name.isEmpty() || !statOf(QFile::encodeName(ToNativePath(path)), info))
        return false;
    describe(rec, name, info);
    return true;
}

int FindNext(TSearchRec& rec)
{
    if (rec.FindHandle && advance(rec))
        return frFound;
    return frNoMoreFiles;
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

bool FileExists(const QString& fileName)
{
    const QFileInfo info(ToNativePath(fileName));
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString& directory) { return QFileInfo(ToNativePath(directory)).isDir(); }

bool ForceDirectories(const QString& directory)
{
    if (directory.isEmpty())
        return false;
    const QString native = ToNativePath(directory);
    QDir().mkpath(native);
    return QFileInfo(native).isDir();
}

// --- Path texts -------------------------------------------------------------

namespace {

// Index of the last character before the file name, or -1.
qsizetype lastDelimiter(const QString& fileName) { return FileNameStart(fileName) - 1; }

// Index of the extension's dot, or -1.
qsizetype extensionDot(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf('.');
    return dot > lastDelimiter(fileName) ? dot : -1;
}

}  // namespace

QString ExtractFilePath(const QString& fileName) { return fileName.left(lastDelimiter(fileName) + 1); }

QString ExtractFileName(const QString& fileName) { return fileName.mid(lastDelimiter(fileName) + 1); }

QString ExtractFileExt(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString IncludeTrailingBackslash(const QString& path) { return path.endsWith('\\') ? path : path + '\\'; }

QString ExcludeTrailingBackslash(const QString& path) { return path.endsWith('\\') ? path.chopped(1) : path; }
