#pragma once
// Add Text and the little painter, attached to the main window by their
// handlers' names.

#include "editing/EditingWindows.h"

class MainWindowDoor;

class PaintCommands {
public:
    PaintCommands(MainWindowDoor& form, const EditingWindows& windows)
        : form_(form), text_(windows.text), paint_(windows.paint), viewer_(windows.viewer)
    {}
    void ToolButton53Click();  // Add Text...
    void ToolButton73Click();  // Little Painter...

private:
    MainWindowDoor& form_;
    TTextForm* text_;
    TPaintForm* paint_;
    CommandProgressDoor* viewer_;
};

void AttachPaintCommands(MainWindowDoor& form, const EditingWindows& windows);
