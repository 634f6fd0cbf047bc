#pragma once
// Shared pieces of the win tests: environment variables set for one test, a
// temporary folder mapped as drive C:, small file helpers.

#include "platform/core/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

// Sets (or with nullopt removes) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

// A temporary folder as drive C: (the rest of the file system stays D:), with
// the data folders inside it.
class TempDrive {
public:
    TempDrive()
        : drives_("PIXVALE_DRIVES", "C=" + QFile::encodeName(dir_.path()) + ":fixed:TEST;D=/:fixed"),
          appData_("PIXVALE_APPDATA", QFile::encodeName(dir_.path() + "/appdata")),
          dataHome_("XDG_DATA_HOME", QFile::encodeName(dir_.path() + "/data"))
    {
        Drives::Reload();
    }
    ~TempDrive() { Drives::Reload(); }

    QString native(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? dir_.path() : dir_.path() + "/" + relative;
    }
    static QString drive(const QString& relative) { return "C:\\" + QString(relative).replace('/', '\\'); }

private:
    QTemporaryDir dir_;
    ScopedEnv drives_;
    ScopedEnv appData_;
    ScopedEnv dataHome_;
};

inline void writeFile(const QString& native, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(native).absolutePath());
    QFile file(native);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QByteArray readFile(const QString& native)
{
    QFile file(native);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
