#pragma once
// A temporary folder for a test, reached by drive paths as the program reaches files.

#include "platform/core/Paths.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class TempFolder {
public:
    // The drive path of a name inside the folder ("D:\tmp\xyz\name").
    QString path(const QString& name) const { return ToDrivePath(dir_.path()) + '\\' + name; }
    QString native(const QString& name) const { return dir_.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(native(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile file(native(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private:
    QTemporaryDir dir_;
};
