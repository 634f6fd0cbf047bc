/*
 * Strips trailing backslashes from a folder path and hands it to the platform's tree deletion.
 */
#include "main/catalogue/FolderDelete.h"

#include "platform/win/FileOps.h"

namespace {

QString WithoutTrailingBackslash(QString path)
{
    // The limit of 3 keeps the backslash of a drive root such as "C:\".
    while (path.size() > 3 && path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

}  // namespace

bool DeleteCacheFolder(const QString& path, const Win::FailureReport& reportFailure)
{
    Win::DeleteTree(WithoutTrailingBackslash(path), nullptr, reportFailure);
    return true;
}

void DeleteFolderTree(const QString& path) { Win::DeleteTree(WithoutTrailingBackslash(path)); }
