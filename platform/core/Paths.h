#pragma once
// Inside the program every path is a drive path ("C:\Photos\2008\"). The drive
// table maps each letter to a native folder; paths become native only where a
// file is touched. See docs/platform.md.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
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
    QString label;  // volume label, may be empty
};

namespace Drives {
// The table: PIXVALE_DRIVES when set ("C=/home/me:fixed;D=/media/cd:cdrom:PHOTOS"),
// else the defaults (C: home, D: "/", then mounted media from E: on, A: never).
// Read on first use; the table is in letter order for the defaults.
const std::vector<DriveInfo>& All();
// Re-reads the table (after a medium came or went, or a test changed PIXVALE_DRIVES).
void Reload();
// The drive of a letter, or nullptr.
const DriveInfo* Find(QChar letter);

// A mounted volume that gets a letter of its own.
struct MountedVolume {
    QString mountPoint;  // native folder
    QString fsType;
    QString device;  // "/dev/sdb1"
    QString uuid;    // may be empty
    QString label;   // may be empty
};
// The media of a mounts table (the text of /proc/self/mounts), in its order:
// optical discs (iso9660, udf; typed CD) and removable media mounted under
// /media or /run/media. Escapes such as "\040" in mount points are decoded.
std::vector<MountedVolume> MediaVolumes(const QByteArray& mountsText);
// The type a medium's drive gets: dtCDROM for discs, else dtRemovable.
TDriveType MediaType(const MountedVolume& volume);
// Where the default table finds its media: /proc/self/mounts with UUIDs and
// labels from /dev/disk when no source is set (nullptr). Tests set their own.
using MountSource = std::function<std::vector<MountedVolume>()>;
void SetMountSource(MountSource source);

// Remembers the letter of each medium across runs, by a key naming the volume
// ("UUID=..." or else "LABEL=..."; a volume with neither is not remembered).
// The platform's registry stand-in provides one (platform/win/Registry.h); with
// none installed letters follow the mount order.
class LetterMemory {
public:
    virtual ~LetterMemory() = default;
    virtual std::map<QString, QChar> Letters() = 0;  // volume key -> letter
    virtual void Remember(QChar letter, const QString& volumeKey) = 0;
};
void SetLetterMemory(LetterMemory* memory);
}  // namespace Drives

// The drives present as a bit mask: bit 0 is A:, bit 2 is C: ...
uint32_t GetLogicalDrives();

// "C:\Photos\a.jpg" -> "/home/me/Photos/a.jpg". A path with no drive letter is
// taken as relative and only has its backslashes turned; one that starts with
// a slash is a native path (a folder outside every drive) and is also cleaned.
// "." and ".." are resolved inside the drive and never climb above its root. An unknown letter
// maps below a device file ("/dev/null/no-drive-X/..."), where nothing can be
// read or created, not even by root.
QString ToNativePath(const QString& drivePath);
// The drive path of a native path through the drive with the longest matching root;
// folders keep no trailing backslash unless the path is a drive root ("C:\").
QString ToDrivePath(const QString& nativePath);
// The type of the drive whose root starts the path ("C:\..."); dtNoRootDir when none.
TDriveType GetDriveType(const QString& drivePath);

// Names on disk may hold what a drive path cannot: a backslash, which ends a
// name there, and line breaks and the other control characters, which the
// program's one-name-a-line lists cannot hold. In the program's names each
// such character stands as a private-use character (U+F000 + its code; the
// backslash U+F05C) and turns back where a path becomes native, so every
// listed name reaches its own file.
//
// The program's name of a native name, or an empty text when no name holds it
// exactly: bytes that are not UTF-8, or a stand-in character of its own.
QString ProgramName(const QByteArray& nativeName);
// The native name of a program's name (the stand-ins turned back).
QString NativeName(const QString& programName);
// The native name as a text to show in a message: each byte that is not
// UTF-8 written as "\xFF".
QString ShownNativeName(const QByteArray& nativeName);

// Where the file name of a drive path starts: after its last backslash, or
// after the "X:" of a drive path without one ("C:a.jpg"). A colon anywhere
// else is part of a name ("C:\Photos\12:30 party.jpg" names "12:30 party.jpg").
qsizetype FileNameStart(const QString& path);
