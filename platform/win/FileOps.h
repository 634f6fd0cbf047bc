#pragma once
// File operations of the shell and the file system. Paths are drive paths
// ("C:\Photos\a.jpg"). None of them raises: each returns false on failure and
// leaves a readable reason in *error when asked for.

#include <QString>
#include <QStringList>
#include <functional>

namespace Win {

// Copies a file's bytes, mode and modification time into a temporary file in
// the target's folder (platform/core/TempFiles.h), which takes the target's
// name once it is whole: no half-copied file ever shows under a real name.
// With failIfExists an existing target is never touched (false); without it
// the target is replaced (on the disk before the rename), unless it has the
// read-only attribute. A failed copy leaves no partial file.
bool CopyFile(const QString& from, const QString& to, bool failIfExists, QString* error = nullptr);
// Moves or renames a file or folder; never replaces an existing target. Across
// file systems a file is copied as CopyFile copies and the source removed only
// after the copy took its name; the source stays when any step fails.
bool MoveFile(const QString& from, const QString& to, QString* error = nullptr);
// Removes one file (not a folder).
bool DeleteFile(const QString& path, QString* error = nullptr);
// Removes a folder with everything below it, or a single file. Symbolic links
// are removed as links: their targets are never entered or touched. Goes on past
// entries it cannot remove and returns false when anything stayed; each file
// (or link) that stays is passed to reportFailure with its drive path.
using FailureReport = std::function<void(const QString& drivePath)>;
bool DeleteTree(const QString& path, QString* error = nullptr, const FailureReport& reportFailure = {});

// The shell's delete to the recycle bin: asks "Delete File" / "Delete Multiple
// Items" (Yes, No) through the modal seam, moves the files and folders to the
// desktop's Trash (the freedesktop trash: its files/ and info/ folders with a
// .trashinfo record, so they can be restored) and reports a failure in a
// message box. True when everything went to the Trash; false when the user
// said No or an item could not be moved (those already moved come back).
bool ShellRecycle(const QStringList& paths);
// Whether a Trash can take the file or folder: the home Trash on the data
// home's file system, ".Trash-<uid>" at the top of any other, each made when
// missing. False where none can be made (a read-only medium, a Trash blocked
// by a file in its place) and for a path that is not there.
bool TrashTakes(const QString& path);
// Moves one file or folder to the Trash as ShellRecycle does, without asking.
bool MoveToTrash(const QString& path, QString* error = nullptr);

}  // namespace Win
