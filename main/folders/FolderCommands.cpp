/*
 * Carries out the delete, rename and create commands on folders, and the check of a history entry.
 * Paths lose their trailing backslash first, then the refusals and questions come, and the disk is
 * touched only after these. Delete and rename bring the thumbnail cache into line once the folder
 * itself has been dealt with, so a refusal or a failed move leaves the cache as it was. An empty
 * path or a false result tells the caller that nothing is to be followed up.
 */
#include "main/folders/FolderCommands.h"

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/FolderDelete.h"
#include "main/folders/FolderGuards.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/win/FileOps.h"

#include <QDirIterator>

namespace {

// The files in the folder and its subfolders.
int FilesBelow(const QString& path)
{
    // Every entry that is no folder, links included and never followed.
    int count = 0;
    QDirIterator it(ToNativePath(path), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // isDir() is also true for a link to a folder, so the link test is needed to count such a
        // link as one entry.
        if (!it.fileInfo().isDir() || it.fileInfo().isSymLink())
            ++count;
    }
    return count;
}

const QString DirectoryExistsMessage = QStringLiteral("     Directory Exists!     ");

// Moves the cache folder of oldPath (with its subfolders' caches) to that of
// newPath; a stale cache under the new name goes first. When the move fails
// the old cache is dropped: the folder is rebuilt when next shown.
void MoveCacheFolder(const Catalogue& catalogue, const QString& oldPath, const QString& newPath)
{
    const QString oldCache = ExcludeTrailingBackslash(catalogue.CacheFolderOf(oldPath));
    const QString newCache = ExcludeTrailingBackslash(catalogue.CacheFolderOf(newPath));
    // Done before looking for the old cache, so a stale cache under the new name goes even when
    // the renamed folder has none to move.
    if (DirectoryExists(newCache))
        DeleteFolderTree(newCache);
    if (!DirectoryExists(oldCache))
        return;
    // The paths carry no trailing backslash, so this makes only the parent of the new cache.
    // Making the new cache folder itself would put a folder in the way of the move.
    ForceDirectories(ExtractFilePath(newCache));
    if (!Win::MoveFile(oldCache, newCache))
        DeleteFolderTree(oldCache);
}

}  // namespace

QString DeleteFolderQuestionFor(const QString& path, DeletedFolder kind, bool permanent)
{
    // An album keeps this fixed question and its files are not counted. For a folder, 0 files
    // leave the count out, 1 gives "with its 1 file?" and 61 "with its 61 files?".
    QString question = DeleteAlbumQuestion;
    if (kind == DeletedFolder::Folder) {
        const QString name = ExtractFileName(FolderWithoutBackslash(path));
        const int files = FilesBelow(path);
        question = QStringLiteral("Delete the folder \"") + name + QLatin1Char('"');
        if (files > 0)
            question += QStringLiteral(" with its %1 file%2").arg(files).arg(files == 1 ? "" : "s");
        question += QLatin1Char('?');
    }
    return permanent ? question + PermanentDeletionNote : question;
}

bool DeleteFolderCommand(const QString& selectedPath, const Catalogue& catalogue, DeletedFolder kind)
{
    const QString path = FolderWithoutBackslash(selectedPath);
    if (path.isEmpty())
        return false;
    if (const QString refusal = ProtectedFolderRefusal(path, QStringLiteral("deleted")); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    // Settled once, before the question, so that what the user agrees to and the branch taken
    // below cannot differ.
    const bool toTrash = Win::TrashTakes(path);
    if (MessageDlg(DeleteFolderQuestionFor(path, kind, !toTrash), mtWarning, {mbYes, mbCancel}) != mrYes)
        return false;
    if (toTrash) {
        QString error;
        if (!Win::MoveToTrash(path, &error)) {
            ShowMessage(error);
            return false;
        }
    } else {
        DeleteFolderTree(path);
    }
    // A failed move to the Trash has returned by now, so a folder that stayed for that reason
    // keeps its cache.
    const QString cache = catalogue.CacheFolderOf(path);
    if (DirectoryExists(cache))
        DeleteFolderTree(cache);
    return true;
}

QString RenameFolderCommand(const QString& selectedPath, Catalogue& catalogue)
{
    const QString oldPath = FolderWithoutBackslash(selectedPath);
    if (oldPath.isEmpty())
        return {};
    if (const QString refusal = ProtectedFolderRefusal(oldPath, QStringLiteral("renamed")); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return {};
    }
    // For "C:\Pics\Trip" the cut is 7: the parent becomes "C:\Pics" and the answer starts as
    // "Trip", the text the dialog offers for editing.
    const int cut = oldPath.lastIndexOf(QLatin1Char('\\'));
    const QString parent = oldPath.left(cut);
    QString answer = oldPath.mid(cut + 1);
    if (!InputQuery(QStringLiteral("Enter New Folder Name"), QStringLiteral("Enter a string: "), answer)
        || answer.isEmpty())
        return {};
    if (const QString refusal = FolderNameRefusal(answer); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return {};
    }
    const QString newPath = parent + QLatin1Char('\\') + answer;
    // A file of the new name blocks the rename as a folder does. An unchanged name also ends here,
    // since the folder itself is found.
    if (DirectoryExists(newPath + QLatin1Char('\\')) || FileExists(newPath)) {
        ShowMessage(DirectoryExistsMessage);
        return {};
    }

    QString error;
    if (!Win::MoveFile(oldPath, newPath, &error)) {
        ShowMessage(QStringLiteral("The folder \"") + oldPath + QStringLiteral("\" could not be renamed.\r") + error);
        return {};
    }
    MoveCacheFolder(catalogue, oldPath, newPath);

    // The shown catalogue follows its folder (or a folder above it) to the new name.
    const QString oldFolder = oldPath + QLatin1Char('\\');
    // The backslash at the end of oldFolder keeps neighbours out: with "C:\Pics\Trip" renamed,
    // "C:\Pics\Trip2\" does not match, while "C:\Pics\Trip\Day1\" does.
    if (!catalogue.CurrentFolder().startsWith(oldFolder))
        return newPath;
    // Must be taken before FollowRenamedFolder changes CurrentFolder. When a subfolder is shown it
    // is false, and the catalogue follows without being saved, as its contents do not belong in
    // the renamed folder's cache.
    const bool showsRenamed = catalogue.CurrentFolder() == oldFolder;
    catalogue.FollowRenamedFolder(oldFolder, newPath + QLatin1Char('\\'));
    if (showsRenamed && !catalogue.ThumbnailBuildRunning()) {
        const QString cache = catalogue.CacheFolderOf(newPath);
        // MoveCacheFolder leaves no folder here when there was no old cache or its move failed.
        ForceDirectories(cache);
        catalogue.SaveCatalogue(cache);
    }
    return newPath;
}

QString CreateFolderIn(const QString& parent, const QString& name)
{
    const QString folder = FolderWithoutBackslash(parent);
    if (folder.isEmpty()) {
        ShowMessage(QStringLiteral("Choose the folder in which the new folder is to be made, please."));
        return {};
    }
    if (const QString refusal = FolderNameRefusal(name); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return {};
    }
    // Adds a backslash only where one is lacking, so a drive root as parent does not get two.
    const QString created = IncludeTrailingBackslash(folder) + name;
    if (GetDriveType(created) == dtCDROM) {
        ShowMessage(QStringLiteral("The folder \"") + created
                    + QStringLiteral("\" cannot be made on a read-only drive."));
        return {};
    }
    if (!ForceDirectories(created)) {
        ShowMessage(QStringLiteral("The folder \"") + created + QStringLiteral("\" could not be made."));
        return {};
    }
    return created;
}

QString HistoryBrowseRefusal(const QString& entry)
{
    // An empty entry counts as no refusal, so the caller gets empty text for it without a look at
    // the disk.
    if (entry.isEmpty() || DirectoryExists(IncludeTrailingBackslash(entry)))
        return {};
    return QStringLiteral("The folder \"") + entry + QStringLiteral("\" is missing.");
}
