#pragma once
// The folder commands of the Folders and archive pages, as the main window's
// handlers call them. Each asks the user through the modal seam, refuses what
// would harm the drives or the program's data with a message, and keeps the
// thumbnail cache in step with the disk. The handler refreshes the trees and
// the history combos afterwards.

#include <QString>

class Catalogue;

// Delete Folder / Delete Album(s): the selected folder (a drive path) goes
// with everything in it to the desktop's Trash, as deleted files go, and its
// cache folder is removed. The question names the folder and the number of its
// files (DeleteFolderQuestionFor); where the Trash cannot take the folder it
// says that the deletion is permanent, and Yes then deletes it for good.
// Nothing happens for an empty path; a protected folder is refused with a
// message, and a move to the Trash that fails says why and deletes nothing.
// True when the folder went; false when refused, cancelled or failed.
enum class DeletedFolder { Folder, Album };
bool DeleteFolderCommand(const QString& selectedPath, const Catalogue& catalogue, DeletedFolder kind);

// The question of the delete commands for the folder at path: "Delete the
// folder "Trip" with its 61 files?" ("Delete the folder "Trip"?" without
// files), or the album's "Are you shure you want to delete this Album?"; with
// PermanentDeletionNote behind it when permanent.
QString DeleteFolderQuestionFor(const QString& path, DeletedFolder kind, bool permanent);
inline const QString DeleteAlbumQuestion = QStringLiteral("Are you shure you want to delete this Album?");
inline const QString PermanentDeletionNote = QStringLiteral("\rThe Trash cannot take it: the deletion is permanent.");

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
