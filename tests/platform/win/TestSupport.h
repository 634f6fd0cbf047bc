#pragma once
// The win tests' names for the shared test support: environment variables set
// for one test, a temporary folder mapped as drive C:, whole-file reads and writes.

#include "platform/core/Paths.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

inline void writeFile(const QString& native, const QByteArray& bytes) { WriteFile(native, bytes); }
inline QByteArray readFile(const QString& native)
{
    return QFileInfo::exists(native) ? ReadFile(native) : QByteArray();
}
