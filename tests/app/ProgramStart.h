#pragma once
// The program's start as its main routine runs it, on a drive C: over a
// temporary folder whose "appdata" and "program" folders the environment
// names: the drives read again, the application prepared, the splash shown and
// every window made.

#include "app/ProgramWindows.h"
#include "platform/core/Paths.h"
#include "tests/support/Files.h"

#include <QDir>

inline TForm1* StartProgram(ProgramWindows& windows, const TempFolder& folder)
{
    QDir().mkpath(folder.native(QStringLiteral("appdata")));
    QDir().mkpath(folder.native(QStringLiteral("program")));
    Drives::Reload();
    PrepareApplication();
    windows.ShowSplash();
    return windows.CreateAll({});
}
