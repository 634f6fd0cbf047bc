#pragma once
// "Set Wallpaper...": the previewed picture becomes the desktop wallpaper in
// the style chosen in "Set Wallpaper", or the program's wallpaper goes and
// only the desktop colour is set.

class MainWindowDoor;
class PreviewDoor;
class ShownFolderDoor;

class WallpaperCommand {
public:
    WallpaperCommand(ShownFolderDoor& folder, PreviewDoor& preview) : folder_(folder), preview_(preview) {}
    void ToolButton24Click();

private:
    ShownFolderDoor& folder_;
    PreviewDoor& preview_;
};

void AttachWallpaperCommand(MainWindowDoor& form);
