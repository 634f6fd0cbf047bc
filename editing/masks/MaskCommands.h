#pragma once
// Mask Effects, Create Image List and Series in One: commands that make one
// new picture, attached to the main window by their handlers' names.

class MainWindowDoor;

class MaskCommands {
public:
    explicit MaskCommands(MainWindowDoor& form) : form_(form) {}
    void ToolButton21Click();  // Mask Effects...
    void ToolButton75Click();  // Create Image List...
    void ToolButton13Click();  // Series in One...

private:
    MainWindowDoor& form_;
};

void AttachMaskCommands(MainWindowDoor& form);
