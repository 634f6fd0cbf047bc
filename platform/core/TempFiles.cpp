/*
 * Creates and sweeps the temporary files that writes fill first. Creation puts the boot key and
 * the process number into the name, and the sweep reads both back to learn whether the owner still
 * runs, so the prefix, the name built here and the regular expression must change together.
 */
#include "platform/core/TempFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Prefix[] = ".~pixvale-";

// A short text that differs between boots, so that a process number of an
// earlier boot is never taken for a running process.
QByteArray bootKey()
{
    // Read once per process. The dashes go because they separate the fields of the name; the
    // fallback "0" still fits the pattern.
    static const QByteArray key = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        QByteArray id = file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
        id = id.trimmed().replace('-', "").left(8);
        return id.isEmpty() ? QByteArrayLiteral("0") : id;
    }();
    return key;
}

const QRegularExpression& pattern()
{
    static const QRegularExpression expression(
        QStringLiteral("^\\.~pixvale-([0-9a-f]{1,8})-([0-9]{1,10})-[A-Za-z0-9]{6}$"));
    return expression;
}

// Signal 0 delivers nothing and only tests for the process; EPERM means that it exists but belongs
// to another user.
bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int CreateTemporaryFile(const QString& nativeFolder, QByteArray& path)
{
    // mkostemp writes the chosen letters over the six X in this buffer, so path ends up holding
    // the real name.
    path = QFile::encodeName(nativeFolder) + '/' + Prefix + bootKey() + '-' + QByteArray::number(::getpid())
        + QByteArrayLiteral("-XXXXXX");
    return ::mkostemp(path.data(), O_CLOEXEC);
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask of 022 gives 0644.
    return 0666 & ~mask;
}

void SweepTemporaryFiles(const QString& nativeFolder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(nativeFolder).constData()), &::closedir);
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir.get());
    const time_t dayAgo = std::time(nullptr) - 24 * 60 * 60;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (std::strncmp(entry->d_name, Prefix, sizeof Prefix - 1) != 0)
            continue;
        const QRegularExpressionMatch match = pattern().match(QString::fromLatin1(entry->d_name));
        if (!match.hasMatch())
            continue;
        struct stat st {};
        // A symbolic link is judged as itself, not by its target, so it is skipped here.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const bool thisBoot = match.captured(1).toLatin1() == bootKey();
        // Ten digits can exceed pid_t, and kill takes zero and negative numbers as process groups,
        // hence the test for owner > 0 below.
        const pid_t owner = pid_t(match.captured(2).toLongLong());
        const bool ownerEnded = thisBoot && owner != ::getpid() && owner > 0 && !processRuns(owner);
        if (ownerEnded || st.st_mtime < dayAgo)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
}
