#pragma once
// The win tests' names for the shared test support: environment variables set
// for one test, a temporary folder mapped as drive C:, whole-file reads and
// writes, the delete command's move to the Trash.

#include "platform/core/Paths.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ModalSeam.h"
#include "platform/win/FileOps.h"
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

// Moves a file or folder to the Trash as the delete command does, its question
// answered Yes; a failure's message is written to reason.
inline bool RecycleAnsweringYes(const QString& path, QString* reason = nullptr)
{
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(IDYES);
    const bool moved = Win::ShellRecycle({path});
    if (reason && dialogs.Messages().size() > 1)
        *reason = dialogs.Messages().back().text;
    return moved;
}
