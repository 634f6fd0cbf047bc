#pragma once
// The main window's commands that bring new pictures in from the clipboard,
// the scanner and the screen, and the copy of the previewed picture to the
// clipboard. AttachAcquireCommands attaches them to the window by their
// handlers' names.

class MainWindowDoor;
class TGetDeskTopForm;
class TPasteClipboardForm;
class TScanForm;

// The dialogs the commands open.
struct AcquireWindows {
    TPasteClipboardForm& paste;
    TScanForm& scan;
    TGetDeskTopForm& screenshot;
};

class AcquireCommands {
public:
    AcquireCommands(MainWindowDoor& form, const AcquireWindows& windows) : form_(form), windows_(windows) {}

    void ToolButton18Click();  // Copy Image to Clipboard
    void ToolButton43Click();  // Paste Image from Clipboard
    void ToolButton50Click();  // Acquire...
    void ToolButton25Click();  // ScreenShot...

private:
    MainWindowDoor& form_;
    AcquireWindows windows_;
};

void AttachAcquireCommands(MainWindowDoor& form, const AcquireWindows& windows);
