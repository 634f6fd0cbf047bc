#include "platform/classes/FileSearch.h"

#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <vector>

struct TSearchState {
    QString folder;              // native folder
    std::vector<QString> names;  // the folder's entries when the search started
    size_t next = 0;
    QString mask;
    int attr = 0;
};

namespace {

// The mode's write bits (WriteUser is an access test, which root always passes).
constexpr QFileDevice::Permissions WriteBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

int attributesOf(const QFileInfo& info)
{
    if (info.isDir())
        return faDirectory;
    int attr = 0;
    if (info.fileName().startsWith('.'))
        attr |= faHidden;
    // The mode's write bits alone: asking for the user's own permissions would
    // make an access() call per file.
    if (!info.permission(QFileDevice::WriteOwner) && !info.permission(QFileDevice::WriteGroup)
        && !info.permission(QFileDevice::WriteOther))
        attr |= faReadOnly;
    if (info.isFile())
        attr |= faArchive;
    return attr;
}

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

void describe(TSearchRec& rec, const QString& name, const QFileInfo& info)
{
    rec.Name = name;
    rec.Attr = attributesOf(info);
    rec.Size = info.isDir() ? 0 : info.size();
    rec.Time = ToFileTime(info.lastModified());
}

// Moves the search to its next match and fills rec; false at the end.
bool advance(TSearchRec& rec)
{
    TSearchState& state = *rec.FindHandle;
    while (state.next < state.names.size()) {
        const QString& name = state.names[state.next++];
        if (name.contains('\\') || !MatchesMask(name, state.mask))
            continue;
        const QFileInfo info(state.folder + '/' + name);
        if (!info.exists())
            continue;  // gone since the search started, or a dangling link
        if (attributesOf(info) & ~state.attr & (faHidden | faSysFile | faDirectory))
            continue;
        describe(rec, name, info);
        return true;
    }
    return false;
}

} // namespace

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
    QDirIterator it(state->folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        state->names.push_back(it.fileName());
    }
    rec.FindHandle = std::move(state);
    if (advance(rec))
        return frFound;
    FindClose(rec);
    return frFileNotFound;
}

bool FindEntry(const QString& path, TSearchRec& rec)
{
    FindClose(rec);
    const QString name = ExtractFileName(path);
    const QFileInfo info(ToNativePath(path));
    if (name.isEmpty() || !info.exists())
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

void FindClose(TSearchRec& rec)
{
    rec.FindHandle.reset();
}

int FileGetAttr(const QString& fileName)
{
    const QFileInfo info(ToNativePath(fileName));
    return info.exists() ? attributesOf(info) : -1;
}

int FileSetAttr(const QString& fileName, int attr)
{
    const QString native = ToNativePath(fileName);
    if (!QFileInfo::exists(native))
        return frFileNotFound;
    QFileDevice::Permissions mode = QFile::permissions(native);
    if (attr & faReadOnly)
        mode &= ~(WriteBits | QFileDevice::WriteUser);  // WriteUser would give the owner the bit back
    else if (!(mode & WriteBits))
        mode |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    return QFile::setPermissions(native, mode) ? 0 : frAccessDenied;
}

bool FileExists(const QString& fileName)
{
    const QFileInfo info(ToNativePath(fileName));
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString& directory)
{
    return QFileInfo(ToNativePath(directory)).isDir();
}

bool ForceDirectories(const QString& directory)
{
    if (directory.isEmpty())
        return false;
    const QString native = ToNativePath(directory);
    QDir().mkpath(native);
    return QFileInfo(native).isDir();
}

QDateTime FileAge(const QString& fileName)
{
    const QFileInfo info(ToNativePath(fileName));
    return info.exists() ? ToFileTime(info.lastModified()) : QDateTime();
}

// --- Path texts -------------------------------------------------------------

namespace {

// Index of the last character before the file name, or -1.
qsizetype lastDelimiter(const QString& fileName)
{
    return FileNameStart(fileName) - 1;
}

// Index of the extension's dot, or -1.
qsizetype extensionDot(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf('.');
    return dot > lastDelimiter(fileName) ? dot : -1;
}

} // namespace

QString ExtractFilePath(const QString& fileName)
{
    return fileName.left(lastDelimiter(fileName) + 1);
}

QString ExtractFileName(const QString& fileName)
{
    return fileName.mid(lastDelimiter(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const qsizetype dot = extensionDot(fileName);
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

QString IncludeTrailingBackslash(const QString& path)
{
    return path.endsWith('\\') ? path : path + '\\';
}

QString ExcludeTrailingBackslash(const QString& path)
{
    return path.endsWith('\\') ? path.chopped(1) : path;
}
