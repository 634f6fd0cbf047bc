#pragma once
// The folder commands of the Folders and archive pages, as the main window's
// handlers call them. Each asks the user through the modal seam, refuses what
// would harm the drives or the program's data with a message, and keeps the
// thumbnail cache in step with the disk. The handler refreshes the trees and
// the history combos afterwards.

#include <QString>

class Catalogue;

// Delete Folder / Delete Album(s): the selected folder (a drive path) goes with
// everything in it, and its cache folder with it. question is the
// warning text ("Are you shure you want to delete this Folder?"). Nothing
// happens for an empty path; a protected folder is refused with a message.
// True when the folder was deleted (what could not be deleted stays and the
// tree shows it); false when refused or cancelled.
bool DeleteFolderCommand(const QString& selectedPath, const Catalogue& catalogue, const QString& question);

// The question texts of the two delete commands.
inline const QString DeleteFolderQuestion = QStringLiteral("Are you shure you want to delete this Folder?");
inline const QString DeleteAlbumQuestion = QStringLiteral("Are you shure you want to delete this Album?");

// Rename Folder: asks for the new name ("Enter New Folder Name"), renames the
// folder on disk and, only when that succeeded, moves its cache folder (with
// the caches of its subfolders) to the new name. When the catalogue shows that
// folder it follows the rename (CurrentFolder becomes the new path) and is saved
// as the new cache, except while its thumbnails are still being built: the
// build then goes on in the renamed folder and saves the whole catalogue at its
// end, so no partial catalogue becomes a cache. Refusals, "     Directory
// Exists!     " and a failed rename are shown. Returns the new folder's path
// (no trailing backslash), or empty text when nothing was renamed.
QString RenameFolderCommand(const QString& selectedPath, Catalogue& catalogue);

// "Create Folder" of the folder and save dialogs: makes parent\name with every
// missing parent. Without a parent folder, with a name that cannot name a
// folder, on a CD drive, or when the folder cannot be made, it says why and
// returns empty text; otherwise the new folder's path (an existing folder of
// that name counts as made).
QString CreateFolderIn(const QString& parent, const QString& name);

// A history entry chosen in a combo: empty text when its folder can be browsed
// to, else the message telling that the folder is missing.
QString HistoryBrowseRefusal(const QString& entry);
