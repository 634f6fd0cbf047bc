/*
 * Moves whole files between disk and memory for tests, by native path or by a name inside a
 * temporary folder, and runs work in a forked child to learn how it ended. Failed writes and a
 * failed ReadFile throw, whereas TempFolder::read turns a failed open into a marker that a test
 * can compare.
 */
#include "tests/support/Files.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

void WriteFile(const QString& nativePath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(nativePath).absolutePath());
    QFile file(nativePath);
    // A short count from write is treated like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + nativePath.toStdString());
}

QByteArray ReadFile(const QString& nativePath)
{
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + nativePath.toStdString());
    return file.readAll();
}

QString TempFolder::path(const QString& name) const { return ToDrivePath(dir_.path()) + '\\' + name; }

void TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile file(native(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + name.toStdString());
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile file(native(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool KilledInChild(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    // The alarm ends a hung child with SIGALRM, which the final test tells apart from SIGKILL.
    // _exit keeps the child from running the exit handlers it copied from the test process.
    if (child == 0) {
        ::alarm(60);
        work();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

QStringList AllNamesIn(const QString& nativeFolder)
{
    return QDir(nativeFolder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
