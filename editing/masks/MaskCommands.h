#pragma once
// Mask Effects, Create Image List and Series in One: commands that make one
// new picture, attached to the main window by their handlers' names.

class TForm1;

class MaskCommands {
public:
    explicit MaskCommands(TForm1& form) : form_(form) {}
    void ToolButton21Click();  // Mask Effects...
    void ToolButton75Click();  // Create Image List...
    void ToolButton13Click();  // Series in One...

private:
    TForm1& form_;
};

void AttachMaskCommands(TForm1& form);
