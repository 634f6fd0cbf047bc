#pragma once
// Crop Board, Red Eye and Section Image: the focused picture edited or cut up
// in its dialog, attached to the main window by their handlers' names.

#include "editing/EditingWindows.h"

class MainWindowDoor;

class CropCommands {
public:
    CropCommands(MainWindowDoor& form, const EditingWindows& windows)
        : form_(form), crop_(windows.crop), redEye_(windows.redEye), section_(windows.section), viewer_(windows.viewer)
    {}
    void ToolButton19Click();  // Crop Board...
    void ToolButton48Click();  // Red Eye...
    void ToolButton33Click();  // Section Image...

private:
    MainWindowDoor& form_;
    TCropForm* crop_;
    TRedEyeForm* redEye_;
    TSectionForm* section_;
    CommandProgressDoor* viewer_;
};

void AttachCropCommands(MainWindowDoor& form, const EditingWindows& windows);
