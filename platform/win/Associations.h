#pragma once
// The desktop's side of file associations, by the freedesktop conventions and
// in the user's own folders only (never system-wide, also as root).

#include <QString>
#include <QStringList>

namespace Win {

// The name of Pixvale's desktop entry in $XDG_DATA_HOME/applications.
inline constexpr char DesktopEntryName[] = "pixvale.desktop";

// Writes the desktop entry (Exec: the program's full native path and "%f";
// MimeType: the types), makes it the user's default for each type with
// xdg-mime (into $XDG_CONFIG_HOME/mimeapps.list) and tells the desktop that
// associations changed (update-desktop-database on that folder, where
// installed). Raises EFCreateError or EWriteError when the entry cannot be
// written and EOSError when xdg-mime is missing or fails.
void AssociateDesktop(const QString& programPath, const QStringList& mimeTypes);

// Removes Pixvale's desktop entry and, in the user's mimeapps.list, only the
// entries naming it: another program's default and every other line stay.
// Then tells the desktop that associations changed.
void RemoveDesktopAssociation();

// The text of a mimeapps.list without the entries naming desktopEntry (a key
// left without entries is dropped).
QString WithoutDesktopEntry(const QString& mimeApps, const QString& desktopEntry);

}  // namespace Win
