#pragma once
// "Set Wallpaper...": the previewed picture becomes the desktop wallpaper in
// the style chosen in "Set Wallpaper", or the program's wallpaper goes and
// only the desktop colour is set.

class MainWindowDoor;
class PreviewDoor;
class ShownFolderDoor;
class TWPForm;

class WallpaperCommand {
public:
    WallpaperCommand(ShownFolderDoor& folder, PreviewDoor& preview, TWPForm& window)
        : folder_(folder), preview_(preview), window_(window)
    {}
    void ToolButton24Click();

private:
    ShownFolderDoor& folder_;
    PreviewDoor& preview_;
    TWPForm& window_;
};

void AttachWallpaperCommand(MainWindowDoor& form, TWPForm& window);
