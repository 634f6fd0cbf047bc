#pragma once
// What may be done to a folder and what a new folder may be called. A folder
// command asks these before it touches the disk and shows the refusal text.

#include <QString>

// "C:\Photos\" -> "C:\Photos"; a drive root keeps its backslash ("C:\").
QString FolderWithoutBackslash(const QString& path);

// Why the folder may not be deleted or renamed (action: "deleted", "renamed"),
// or empty text when it may: a drive's root, a folder on a CD drive, the
// program's data folder or a folder holding it, and a folder that holds the
// root of any drive (what a drive letter maps to) are refused.
QString ProtectedFolderRefusal(const QString& folder, const QString& action);

// Why a text cannot name a new folder, or empty text when it can: empty or
// blank names, ".", and names holding "\", "/", ":", ".." or a control
// character are refused.
QString FolderNameRefusal(const QString& name);

// Why a text taken from a name field cannot be the base name of a file in its
// folder, or empty text when it can: the folder name's rules, and a name that
// begins with "." (the file would be hidden) is refused too.
QString FileNameRefusal(const QString& name);

// Shows why name cannot be a file's base name and returns true; returns false
// and shows nothing when it can.
bool FileNameRefused(const QString& name);
