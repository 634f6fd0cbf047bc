#pragma once
// Removing a folder with everything in it (cache folders, deleted folders and
// albums). Symbolic links are removed as links: a walk never descends into
// them, so nothing outside the folder is touched.

#include <QString>
#include <functional>

// Deletes the folder (a drive path) with all its contents, making read-only
// files writable first; each file that cannot be deleted is passed to
// reportFailure with its full drive path and the walk goes on. Returns true.
bool DeleteCacheFolder(const QString& path, const std::function<void(const QString& fileName)>& reportFailure);

// Deletes the folder with all its contents, silently; what cannot be deleted
// stays, and so does the folder then.
void DeleteFolderTree(const QString& path);
