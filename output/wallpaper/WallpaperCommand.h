#pragma once
// "Set Wallpaper...": the previewed picture becomes the desktop wallpaper in
// the style chosen in "Set Wallpaper", or the program's wallpaper goes and
// only the desktop colour is set.

class MainWindowDoor;

class WallpaperCommand {
public:
    explicit WallpaperCommand(MainWindowDoor& form) : form_(form) {}
    void ToolButton24Click();

private:
    MainWindowDoor& form_;
};

void AttachWallpaperCommand(MainWindowDoor& form);
