#pragma once
// The desktop's wallpaper and colour. The values live in the registry
// stand-in as the platform keeps them ("Control Panel\Desktop": "Wallpaper",
// "TileWallpaper", "WallpaperStyle"; "Control Panel\Colors": "Background" as
// "r g b"). Applying them also sets GNOME-family desktops through gsettings
// (org.gnome.desktop.background); other desktops keep the stand-in's values
// alone.

#include "platform/graphics/Types.h"

#include <QString>

namespace Win {

// The registry key of the wallpaper values.
extern const QString DesktopKey;

// GetSysColor(COLOR_BACKGROUND): the colour stored, else the platform's default.
TColor DesktopColor();
// SetSysColors for COLOR_BACKGROUND: stores the colour and gives it to the desktop.
void SetDesktopColor(TColor color);

// SystemParametersInfo(SPI_SETDESKWALLPAPER, ...) with no file: the desktop
// takes the wallpaper the registry names, in its style: the picture centred,
// stretched or tiled, or no picture where the file does not exist. False
// when the desktop did not take it (not of the GNOME family, no gsettings, or
// the value refused): such a desktop shows a wallpaper from its own settings.
bool ApplyDesktopWallpaper();

}  // namespace Win
