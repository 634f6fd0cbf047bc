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

// Why a text cannot name a new folder, or empty text when it can: empty names,
// ".", and names holding "\", "/", ":" or ".." are refused.
QString FolderNameRefusal(const QString& name);
