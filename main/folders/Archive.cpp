#include "main/folders/Archive.h"

#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/forms/Dialogs.h"

#include <algorithm>

QString ArchivePathOf(const QString& driveRoot) { return driveRoot.left(3) + ArchiveFolderName; }

QStringList FixedDriveItems()
{
    std::vector<DriveInfo> fixed;
    for (const DriveInfo& drive : Drives::All()) {
        if (drive.type == dtFixed)
            fixed.push_back(drive);
    }
    std::sort(fixed.begin(), fixed.end(), [](const DriveInfo& a, const DriveInfo& b) { return a.letter < b.letter; });
    QStringList items;
    for (const DriveInfo& drive : fixed) {
        const QString label = drive.label.isEmpty() ? QStringLiteral("Local disk") : drive.label;
        items.append(QString(drive.letter) + QStringLiteral(":\\ (") + label + QLatin1Char(')'));
    }
    return items;
}

std::optional<QString> CreateNewArchive(const std::function<std::optional<QString>()>& chooseDrive)
{
    // Only an archive that already exists leads to another round; a cancel, an unusable root or a
    // failed creation ends the loop.
    for (;;) {
        const std::optional<QString> chosen = chooseDrive();
        if (!chosen)
            return std::nullopt;
        const QString root = chosen->left(3);
        if (root.size() < 3 || GetDriveType(root) == dtNoRootDir) {
            ShowMessage(QStringLiteral("There is no fixed drive to make an archive on."));
            return std::nullopt;
        }
        const QString path = ArchivePathOf(root);
        // Tested before ForceDirectories, which also succeeds for an existing folder and would
        // pass an old archive off as new.
        if (DirectoryExists(path)) {
            ShowMessage(QStringLiteral("This Folder Exists!"));
            continue;
        }
        if (!ForceDirectories(path)) {
            ShowMessage(QStringLiteral("The archive folder \"") + path + QStringLiteral("\" could not be made."));
            return std::nullopt;
        }
        return root;
    }
}
