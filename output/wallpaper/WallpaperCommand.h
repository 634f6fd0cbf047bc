#pragma once
// "Set Wallpaper...": the previewed picture becomes the desktop wallpaper in
// the style chosen in "Set Wallpaper", or the program's wallpaper goes and
// only the desktop colour is set.

class TForm1;

class WallpaperCommand {
public:
    explicit WallpaperCommand(TForm1& form) : form_(form) {}
    void ToolButton24Click();

private:
    TForm1& form_;
};

void AttachWallpaperCommand(TForm1& form);
