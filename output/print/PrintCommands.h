#pragma once
// The main window's print commands: "Print Thumbnails..." and
// "Print Image(s)...", attached to the window by their handlers' names.

class MainWindowDoor;
class ShownFolderDoor;

class PrintCommands {
public:
    explicit PrintCommands(ShownFolderDoor& folder) : folder_(folder) {}
    // Shows "Print Thumbnails" when the list holds an item.
    void ToolButton30Click();
    // Shows "Print Image(s)" unless a selected item is a video file.
    void ToolButton37Click();

private:
    ShownFolderDoor& folder_;
};

void AttachPrintCommands(MainWindowDoor& form);
