#pragma once
// Files of a test: whole-file reads and writes and a temporary folder reached
// by drive paths. A failure raises std::runtime_error, which fails the test
// that met it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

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

// Runs work in a child process, a copy of the test as it is now, and waits for
// its end. True when a kill (SIGKILL) ended it, as a run killed in mid-command
// ends; a child that returns from work, or hangs for a minute, does not count.
bool KilledInChild(const std::function<void()>& work);

// The names in a native folder, hidden ones too, sorted.
QStringList AllNamesIn(const QString& nativeFolder);
