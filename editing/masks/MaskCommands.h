#pragma once
// Mask Effects, Create Image List and Series in One: commands that make one
// new picture, attached to the main window by their handlers' names.

#include "editing/EditingWindows.h"

class MainWindowDoor;

class MaskCommands {
public:
    MaskCommands(MainWindowDoor& form, const EditingWindows& windows)
        : form_(form), mask_(windows.mask), imageList_(windows.imageList), mean_(windows.mean)
    {}
    void ToolButton21Click();  // Mask Effects...
    void ToolButton75Click();  // Create Image List...
    void ToolButton13Click();  // Series in One...

private:
    MainWindowDoor& form_;
    TMaskForm* mask_;
    TImgListForm* imageList_;
    TMeanForm* mean_;
};

void AttachMaskCommands(MainWindowDoor& form, const EditingWindows& windows);
