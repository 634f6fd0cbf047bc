#include "main/catalogue/FolderDelete.h"

#include "platform/core/Paths.h"
#include "platform/win/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

using FailureReport = std::function<void(const QString& fileName)>;

QString WithoutTrailingBackslash(QString path)
{
    while (path.size() > 3 && path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

// Gives each file the owner's write bit, deletes it and reports the ones that stay.
void DeleteTree(const QString& drivePath, const QString& nativePath, const FailureReport& reportFailure)
{
    const QDir dir(nativePath);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString driveName = drivePath + QLatin1Char('\\') + entry.fileName();
        const QString nativeName = entry.filePath();
        if (entry.isDir() && !entry.isSymLink()) {
            DeleteTree(driveName, nativeName, reportFailure);
            continue;
        }
        if (!entry.isSymLink() && !(entry.permissions() & QFileDevice::WriteOwner))
            QFile::setPermissions(nativeName, entry.permissions() | QFileDevice::WriteOwner);
        if (::unlink(QFile::encodeName(nativeName).constData()) != 0)
            reportFailure(driveName);
    }
    QDir().rmdir(nativePath);
}

}  // namespace

bool DeleteCacheFolder(const QString& path, const FailureReport& reportFailure)
{
    const QString folder = WithoutTrailingBackslash(path);
    DeleteTree(folder, ToNativePath(folder), reportFailure);
    return true;
}

void DeleteFolderTree(const QString& path) { Win::DeleteTree(WithoutTrailingBackslash(path)); }
