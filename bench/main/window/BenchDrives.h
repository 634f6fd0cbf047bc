#pragma once
// Drive C: at root/c and the program's data folder at root/appdata for the
// whole run of a window benchmark, both made when missing.

#include "tests/support/Environment.h"

#include <QDir>
#include <QFile>

class BenchDrives {
public:
    explicit BenchDrives(const QString& root)
        : made_(QDir().mkpath(root + "/c") && QDir().mkpath(root + "/appdata/Pixvale")),
          table_("C=" + QFile::encodeName(root + "/c") + ":fixed", QFile::encodeName(root + "/appdata"))
    {}

private:
    bool made_;
    DriveTable table_;
};
