#pragma once
// Files of a test: whole-file reads and writes and a temporary folder reached
// by drive paths. A failure raises std::runtime_error, which fails the test
// that met it.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Writes the bytes to a native path, making missing parent folders.
void WriteFile(const QString& nativePath, const QByteArray& bytes);
QByteArray ReadFile(const QString& nativePath);

// A temporary folder for a test, reached by drive paths as the program reaches files.
class TempFolder {
public:
    // The drive path of a name inside the folder ("D:\tmp\xyz\name").
    QString path(const QString& name) const;
    QString native(const QString& name) const { return dir_.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    // The file's bytes, or "<missing>".
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};
