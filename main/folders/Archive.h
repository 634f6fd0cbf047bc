#pragma once
// The Daviv archive: the folder "My Daviv Archive Vorna" at the root of a
// drive, with one folder per category and one per album below it.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

inline const QString ArchiveFolderName = QStringLiteral("My Daviv Archive Vorna");

// The archive folder of a drive: its root ("X:\", the first three characters
// of the text) + "My Daviv Archive Vorna", no trailing backslash.
QString ArchivePathOf(const QString& driveRoot);

// The items of the archive creation dialog's drive list: one per fixed drive
// in letter order, "C:\ (label)", or "C:\ (Local disk)" when it has no label.
QStringList FixedDriveItems();

// Create New Archive. chooseDrive shows the drive dialog and returns the chosen
// drive root, or nothing on Cancel. A drive that already holds an archive gets
// "This Folder Exists!" and the dialog again. Returns the drive root ("X:\")
// whose archive folder was made; nothing when cancelled, when no drive was
// offered or when the folder could not be made (each said in a message).
std::optional<QString> CreateNewArchive(const std::function<std::optional<QString>()>& chooseDrive);
