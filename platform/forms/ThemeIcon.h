#pragma once
// Icons by their freedesktop names ("edit-delete", "document-print"), from the
// desktop's icon theme, with Debian's Adwaita theme behind it for the names the
// desktop's theme lacks and for sessions that name no theme (a bare X server).

#include <QIcon>

// The theme the icons fall back to.
inline constexpr char FallbackIconTheme[] = "Adwaita";

// Makes the fallback theme reachable: the data folders' "icons" folders join
// the search path, the fallback theme is set, and where the platform names no
// theme at all the fallback becomes the theme. Called once, before any window
// is made.
void UseDesktopIconTheme();

// True while the icons come from no theme the desktop chose: none named, the
// bare "hicolor", or the fallback put in place of none.
bool DesktopNamesNoIconTheme();

// The theme's icon of that name (its name() gives the name back), found and
// read on its first use. Its PNG pictures are read as PNG, so that showing it
// asks no image-format plugin and loads no SVG library; a theme that has the
// name only as SVG gives way to the next theme of the chain.
QIcon ThemeIcon(const char* name);
