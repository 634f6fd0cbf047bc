#pragma once
// Inside the program every path is a drive path ("C:\Photos\2008\"). The drive
// table maps each letter to a native folder; paths become native only where a
// file is touched. See docs/platform.md.

#include <QChar>
#include <QString>
#include <vector>

// Numbered as the platform's drive types.
enum TDriveType {
    dtUnknown = 0,
    dtNoRootDir = 1,
    dtRemovable = 2,
    dtFixed = 3,
    dtRemote = 4,
    dtCDROM = 5,
    dtRamDisk = 6,
};

struct DriveInfo {
    QChar letter;        // upper case
    QString nativeRoot;  // native folder, no trailing slash except for "/"
    TDriveType type = dtFixed;
    QString label;       // volume label, may be empty
};

namespace Drives {
// The table: PIXVALE_DRIVES when set ("C=/home/me:fixed;D=/media/cd:cdrom:PHOTOS"),
// else the defaults (C: home, D: "/", then mounted media). Read on first use.
const std::vector<DriveInfo>& All();
// Re-reads the table (after a medium came or went, or a test changed PIXVALE_DRIVES).
void Reload();
// The drive of a letter, or nullptr.
const DriveInfo* Find(QChar letter);
}

// "C:\Photos\a.jpg" -> "/home/me/Photos/a.jpg". A path with no drive letter is
// taken as relative and only has its backslashes turned. An unknown letter maps
// to a path that does not exist ("/nonexistent-drive-X/...").
QString ToNativePath(const QString& drivePath);
// The drive path of a native path through the drive with the longest matching root;
// folders keep no trailing backslash unless the path is a drive root ("C:\").
QString ToDrivePath(const QString& nativePath);
// The type of the drive whose root starts the path ("C:\..."); dtNoRootDir when none.
TDriveType GetDriveType(const QString& drivePath);
