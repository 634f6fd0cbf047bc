#pragma once
// Crop Board, Red Eye and Section Image: the focused picture edited or cut up
// in its dialog, attached to the main window by their handlers' names.

class MainWindowDoor;

class CropCommands {
public:
    explicit CropCommands(MainWindowDoor& form) : form_(form) {}
    void ToolButton19Click();  // Crop Board...
    void ToolButton48Click();  // Red Eye...
    void ToolButton33Click();  // Section Image...

private:
    MainWindowDoor& form_;
};

void AttachCropCommands(MainWindowDoor& form);
