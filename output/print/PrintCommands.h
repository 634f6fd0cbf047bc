#pragma once
// The main window's print commands: "Print Thumbnails..." and
// "Print Image(s)...", attached to the window by their handlers' names.

class MainWindowDoor;
class ShownFolderDoor;
class TPrintForm;
class TPrintImageForm;

class PrintCommands {
public:
    PrintCommands(ShownFolderDoor& folder, TPrintForm& thumbnails, TPrintImageForm& images)
        : folder_(folder), thumbnails_(thumbnails), images_(images)
    {}
    // Shows "Print Thumbnails" when the list holds an item.
    void ToolButton30Click();
    // Shows "Print Image(s)" unless a selected item is a video file.
    void ToolButton37Click();

private:
    ShownFolderDoor& folder_;
    TPrintForm& thumbnails_;
    TPrintImageForm& images_;
};

void AttachPrintCommands(MainWindowDoor& form, TPrintForm& thumbnails, TPrintImageForm& images);
