#include "platform/win/FileOps.h"

#include "platform/core/FileHandle.h"
#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/TempFiles.h"
#include "platform/forms/Dialogs.h"
#include "platform/win/Shell.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Win {

namespace {

QByteArray nativeBytes(const QString& drivePath) { return QFile::encodeName(ToNativePath(drivePath)); }

QString systemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool failErrno(QString* error, const QString& what, int code) { return fail(error, what + ". " + systemReason(code)); }

// Copies the bytes in the kernel where the file systems allow it, else
// through a buffer; an injected failure stops the copy where it says.
// 0 or the error number.
int copyBytes(int in, int out, FaultCheck& fault)
{
    bool inKernel = true;
    std::vector<char> buffer;
    int64_t copied = 0;
    // The bytes the next step may copy, at most wanted; 0 when the fault stops the copy here.
    auto allowed = [&](size_t wanted) {
        const int64_t room = fault.writeRoom(copied);
        return room < 0 ? wanted : size_t(std::min<int64_t>(room, int64_t(wanted)));
    };
    for (;;) {
        if (inKernel) {
            const size_t step = allowed(size_t(1) << 30);
            if (step == 0)
                return fault.failure(WriteFault::Write);
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, step, 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return errno;
            inKernel = false;  // nothing was copied by the failed call
            buffer.resize(size_t(1) << 20);
        }
        const size_t step = allowed(buffer.size());
        if (step == 0)
            return fault.failure(WriteFault::Write);
        const ssize_t n = ::read(in, buffer.data(), step);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return errno;
            done += w;
        }
        copied += n;
    }
}

// The bytes, mode and times of source. durable: on the disk before this
// returns, for a copy that replaces a file or stands in for a moved one; a new
// copy beside its source is left to the system's own write-back, as cp does.
int copyContents(int in, int out, const struct stat& source, bool durable, FaultCheck& fault)
{
    SlowMedium::Wait();
    if (const int code = copyBytes(in, out, fault); code != 0)
        return code;
    if (::fchmod(out, source.st_mode & 07777) != 0)
        return errno;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(out, times) != 0)
        return errno;
    return !durable || ::fsync(out) == 0 ? 0 : errno;
}

// Gives the whole temporary copy the target's name: over an existing file
// only when replace is set, else never over anything. 0 or the error number.
int takeName(const QByteArray& temporary, const QByteArray& dst, bool replace)
{
    if (replace)
        return ::rename(temporary.constData(), dst.constData()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a new link fails on an existing name.
    if (::link(temporary.constData(), dst.constData()) == 0) {
        ::unlink(temporary.constData());
        return 0;
    }
    if (errno == EEXIST || (errno != EPERM && errno != EOPNOTSUPP))
        return errno;
    // Nor links (FAT): test, then rename.
    struct stat st {};
    if (::lstat(dst.constData(), &st) == 0)
        return EEXIST;
    return ::rename(temporary.constData(), dst.constData()) == 0 ? 0 : errno;
}

// Copies the regular file src into a temporary file in dst's folder, which
// takes dst's name once it is whole, so no half-copied file ever shows under a
// real name; with replace unset an existing dst is never touched. A failure
// removes what was written.
bool copyThroughTemporary(const QByteArray& src, const QString& to, const QString& what, QString* error, bool durable,
                          bool replace, FaultCheck& fault)
{
    const QByteArray dst = nativeBytes(to);
    FileHandle in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd() < 0)
        return failErrno(error, what, errno);
    struct stat st {};
    if (::fstat(in.fd(), &st) != 0)
        return failErrno(error, what, errno);
    if (!S_ISREG(st.st_mode))
        return fail(error, what + ". The source is not a file.");
    QByteArray temporary;
    FileHandle out(CreateTemporaryFile(QFileInfo(QFile::decodeName(dst)).absolutePath(), temporary));
    if (out.fd() < 0)
        return failErrno(error, what, errno);
    int code = copyContents(in.fd(), out.fd(), st, durable, fault);
    if (const int closed = out.close(); code == 0)
        code = closed;
    if (code == 0)
        code = fault.failure(WriteFault::Rename);
    if (code == 0)
        code = takeName(temporary, dst, replace);
    if (code != 0) {
        ::unlink(temporary.constData());
        return failErrno(error, what, code);
    }
    return true;
}

bool isSameFile(const QByteArray& a, const QByteArray& b)
{
    struct stat sa {
    }, sb{};
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

// Removes everything inside the open folder dirFd without following links;
// goes on past failures and returns false when anything stayed.
bool removeEntries(int dirFd, const QString& drivePath, QString& firstError, const FailureReport& reportFailure)
{
    std::vector<std::string> names;
    {
        DIR* dir = ::fdopendir(::dup(dirFd));
        if (!dir) {
            firstError = systemReason(errno);
            return false;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    bool ok = true;
    auto note = [&](int code) {
        if (firstError.isEmpty())
            firstError = systemReason(code);
        ok = false;
    };
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            note(errno);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            FileHandle sub(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.fd() < 0) {
                note(errno);
                continue;
            }
            if (!removeEntries(sub.fd(), drivePath + '\\' + QFile::decodeName(name.c_str()), firstError, reportFailure))
                ok = false;
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
                note(errno);
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0) {
            note(errno);
            if (reportFailure)
                reportFailure(drivePath + '\\' + QFile::decodeName(name.c_str()));
        }
    }
    return ok;
}

// --- Trash ---

struct Trashed {
    QByteArray original;
    QByteArray inTrash;
    QByteArray info;
};

bool makeTrashFolders(const QString& trash)
{
    return QDir().mkpath(trash + "/files") && QDir().mkpath(trash + "/info");
}

// The trash for a file: the user's trash when the file is on the same file
// system, else ".Trash-<uid>" at the top of the file's own file system. Sets
// topDir to the folder the recorded path is relative to (empty: absolute).
bool trashFor(const QByteArray& native, const struct stat& st, QString& trash, QString& topDir)
{
    // The data home's file system has the home Trash and no other: where that
    // cannot be made, nothing on that file system can go to a Trash.
    const QString dataHome = XdgDataHome();
    const QString home = dataHome + "/Trash";
    QDir().mkpath(dataHome);
    struct stat hs {};
    if (::stat(QFile::encodeName(dataHome).constData(), &hs) == 0 && hs.st_dev == st.st_dev) {
        if (!makeTrashFolders(home))
            return false;
        trash = home;
        topDir.clear();
        return true;
    }
    const QString top = QStorageInfo(QFileInfo(QFile::decodeName(native)).absolutePath()).rootPath();
    if (top.isEmpty())
        return false;
    const QString own = top + (top.endsWith('/') ? "" : "/") + ".Trash-" + QString::number(::getuid());
    struct stat ts {};
    if (::lstat(QFile::encodeName(own).constData(), &ts) == 0 && !S_ISDIR(ts.st_mode))
        return false;  // never a link or a file in its place
    if (!QFileInfo::exists(own) && ::mkdir(QFile::encodeName(own).constData(), 0700) != 0)
        return false;
    if (!makeTrashFolders(own))
        return false;
    trash = own;
    topDir = top;
    return true;
}

// The name in the Trash: the item's own name, its stem shortened where the
// record's name (name + ".trashinfo") would pass the file system's limit on a
// name. The record keeps the whole original path.
QString trashName(QString name, const QString& suffix)
{
    constexpr qsizetype limit = NAME_MAX - qsizetype(sizeof ".trashinfo" - 1);
    while (QFile::encodeName(name).size() > limit && name.size() > suffix.size() + 2) {
        const qsizetype last = name.size() - suffix.size() - 1;
        const bool pair = name.at(last).isLowSurrogate();
        name.remove(pair ? last - 1 : last, pair ? 2 : 1);
    }
    return name;
}

bool moveToTrash(const QString& path, Trashed& done, QString* error)
{
    const QString what = QStringLiteral("Cannot move \"%1\" to the Trash").arg(path);
    const QByteArray native = nativeBytes(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return failErrno(error, what, errno);
    QString trash, topDir;
    if (!trashFor(native, st, trash, topDir))
        return fail(error, what + ". There is no Trash on its drive.");

    const QString absolute = QFileInfo(QFile::decodeName(native)).absoluteFilePath();
    const QString recorded = topDir.isEmpty() ? absolute : QDir(topDir).relativeFilePath(absolute);
    const QString info = QStringLiteral("[Trash Info]\nPath=%1\nDeletionDate=%2\n")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(recorded, "/")),
                                  QDateTime::currentDateTime().toString(Qt::ISODate));

    const QFileInfo source(absolute);
    const QString stem = source.completeBaseName().isEmpty() ? source.fileName() : source.completeBaseName();
    const QString suffix
        = source.completeBaseName().isEmpty() || source.suffix().isEmpty() ? QString() : "." + source.suffix();
    for (int n = 1; n < 100000; ++n) {
        const QString name
            = trashName(n == 1 ? source.fileName() : QStringLiteral("%1.%2%3").arg(stem).arg(n).arg(suffix), suffix);
        const QByteArray infoPath = QFile::encodeName(trash + "/info/" + name + ".trashinfo");
        // The record is created first and exclusively: it reserves the name.
        FileHandle record(::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (record.fd() < 0) {
            if (errno == EEXIST)
                continue;
            return failErrno(error, what, errno);
        }
        const QByteArray text = info.toUtf8();
        const bool written = ::write(record.fd(), text.constData(), size_t(text.size())) == text.size();
        const QByteArray target = QFile::encodeName(trash + "/files/" + name);
        if (written && ::renameat2(AT_FDCWD, native.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
            done = {native, target, infoPath};
            return true;
        }
        const int code = errno;
        ::unlink(infoPath.constData());
        if (code == EEXIST)
            continue;
        return failErrno(error, what, written ? code : EIO);
    }
    return fail(error, what + ". The Trash holds too many items of that name.");
}

void restoreFromTrash(const Trashed& item)
{
    if (::renameat2(AT_FDCWD, item.inTrash.constData(), AT_FDCWD, item.original.constData(), RENAME_NOREPLACE) == 0)
        ::unlink(item.info.constData());
}

}  // namespace

bool CopyFile(const QString& from, const QString& to, bool failIfExists, QString* error)
{
    const QString what = QStringLiteral("Cannot copy \"%1\" to \"%2\"").arg(from, to);
    const QByteArray src = nativeBytes(from);
    const QByteArray dst = nativeBytes(to);
    FaultCheck fault(to);
    struct stat st {};
    if (failIfExists || ::lstat(dst.constData(), &st) != 0)
        return copyThroughTemporary(src, to, what, error, false, false, fault);
    if (S_ISDIR(st.st_mode))
        return fail(error, what + ". The target is a folder.");
    if (isSameFile(src, dst))
        return fail(error, what + ". Source and target are the same file.");
    if (HasReadOnlyAttribute(QFile::decodeName(dst)))
        return failErrno(error, what, EACCES);
    return copyThroughTemporary(src, to, what, error, true, true, fault);
}

bool MoveFile(const QString& from, const QString& to, QString* error)
{
    const QString what = QStringLiteral("Cannot move \"%1\" to \"%2\"").arg(from, to);
    const QByteArray src = nativeBytes(from);
    const QByteArray dst = nativeBytes(to);
    FaultCheck fault(to);
    if (const int injected = fault.failure(WriteFault::Rename))
        return failErrno(error, what, injected);
    const auto moved = [&fault] {
        static_cast<void>(fault.failure(WriteFault::Moved));
        return true;
    };
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return moved();
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // A file system without the no-replace rename: test, then rename.
        struct stat st {};
        if (::lstat(dst.constData(), &st) == 0)
            return failErrno(error, what, EEXIST);
        if (::rename(src.constData(), dst.constData()) == 0)
            return moved();
        code = errno;
    }
    if (code != EXDEV)
        return failErrno(error, what, code);
    // Another file system: copy, then remove the source; the source stays unless both succeed.
    if (!copyThroughTemporary(src, to, what, error, true, false, fault))
        return false;
    if (::unlink(src.constData()) != 0) {
        code = errno;
        ::unlink(dst.constData());
        return failErrno(error, what, code);
    }
    return moved();
}

bool DeleteFile(const QString& path, QString* error)
{
    const QString what = QStringLiteral("Cannot delete \"%1\"").arg(path);
    const QByteArray native = nativeBytes(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return failErrno(error, what, errno);
    if (S_ISDIR(st.st_mode))
        return fail(error, what + ". It is a folder.");
    return ::unlink(native.constData()) == 0 || failErrno(error, what, errno);
}

bool DeleteTree(const QString& path, QString* error, const FailureReport& reportFailure)
{
    const QByteArray native = nativeBytes(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DeleteFile(path, error);  // a file or a link, or the reason it is missing
    const QString what = QStringLiteral("Cannot delete \"%1\"").arg(path);
    FileHandle dir(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd() < 0)
        return failErrno(error, what, errno);
    QString reason;
    QString prefix = path;  // entries are named prefix + "\" + name
    while (prefix.endsWith('\\'))
        prefix.chop(1);
    const bool emptied = removeEntries(dir.fd(), prefix, reason, reportFailure);
    if (::rmdir(native.constData()) != 0 && reason.isEmpty())
        reason = systemReason(errno);
    if (emptied && reason.isEmpty())
        return true;
    return fail(error, what + ". " + reason);
}

bool TrashTakes(const QString& path)
{
    const QByteArray native = nativeBytes(path);
    struct stat st {};
    QString trash, topDir;
    return ::lstat(native.constData(), &st) == 0 && trashFor(native, st, trash, topDir);
}

bool MoveToTrash(const QString& path, QString* error)
{
    Trashed item;
    return moveToTrash(path, item, error);
}

bool ShellRecycle(const QStringList& paths)
{
    if (paths.isEmpty())
        return true;
    const QString question = paths.size() == 1
        ? QStringLiteral("Are you sure you want to move \"%1\" to the Trash?")
              .arg(QFileInfo(ToNativePath(paths[0])).fileName())
        : QStringLiteral("Are you sure you want to move these %1 items to the Trash?").arg(paths.size());
    const QString caption = paths.size() == 1 ? QStringLiteral("Delete File") : QStringLiteral("Delete Multiple Items");
    if (MessageBox(question, caption, MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    // All or nothing: when one file cannot go, those already moved come back.
    std::vector<Trashed> done;
    for (const QString& path : paths) {
        Trashed item;
        QString reason;
        if (!moveToTrash(path, item, &reason)) {
            for (auto it = done.rbegin(); it != done.rend(); ++it)
                restoreFromTrash(*it);
            MessageBox(reason, QStringLiteral("Error Deleting File"), MB_OK | MB_ICONERROR);
            return false;
        }
        done.push_back(item);
    }
    return true;
}

}  // namespace Win
