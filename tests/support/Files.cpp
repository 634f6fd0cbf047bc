#include "tests/support/Files.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

void WriteFile(const QString& nativePath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(nativePath).absolutePath());
    QFile file(nativePath);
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
