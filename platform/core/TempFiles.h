#pragma once
// The temporary files that a write or a copy fills before they take a file's
// real name. They all carry one pattern, ".~pixvale-<boot>-<pid>-XXXXXX":
// hidden, short whatever the real name's length, and naming the run that
// owns them, so that what a killed run left can be told from what a running
// one is still writing and be removed.

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// Creates a new empty temporary file in the native folder, exclusively and
// with mode 0600. Returns the open descriptor and sets path to the file's
// native path; -1 with errno set when the folder refuses it.
int CreateTemporaryFile(const QString& nativeFolder, QByteArray& path);

// The mode a new file takes under the process's file-creation mask, which a
// temporary file gets before it takes a new file's name.
mode_t NewFileMode();

// Removes the temporary files in the native folder that no running program
// owns: those of a run of this boot that has ended, and those untouched for a
// day (a run of an earlier boot, or of another machine sharing the folder).
// Others' files and anything the folder refuses are left alone.
void SweepTemporaryFiles(const QString& nativeFolder);
