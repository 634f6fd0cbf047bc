#pragma once
// Add Text and the little painter, attached to the main window by their
// handlers' names.

class MainWindowDoor;

class PaintCommands {
public:
    explicit PaintCommands(MainWindowDoor& form) : form_(form) {}
    void ToolButton53Click();  // Add Text...
    void ToolButton73Click();  // Little Painter...

private:
    MainWindowDoor& form_;
};

void AttachPaintCommands(MainWindowDoor& form);
