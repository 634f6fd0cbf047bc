#pragma once
// Crop Board, Red Eye and Section Image: the focused picture edited or cut up
// in its dialog, attached to the main window by their handlers' names.

class TForm1;

class CropCommands {
public:
    explicit CropCommands(TForm1& form) : form_(form) {}
    void ToolButton19Click();  // Crop Board...
    void ToolButton48Click();  // Red Eye...
    void ToolButton33Click();  // Section Image...

private:
    TForm1& form_;
};

void AttachCropCommands(TForm1& form);
