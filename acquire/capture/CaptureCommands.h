#pragma once
// The main window's commands that take frames from videos and capture devices:
// "Simple Grabber..." (ToolButton68Click), "Capture As Images..."
// (ToolButton134Click) and "Capture As Film Clip..." (ToolButton135Click),
// attached by handler name.

class MainWindowDoor;

class CaptureCommands {
public:
    explicit CaptureCommands(MainWindowDoor& form) : form_(form) {}
    void ToolButton68Click();   // Simple Grabber...
    void ToolButton134Click();  // Capture As Images...
    void ToolButton135Click();  // Capture As Film Clip...

private:
    MainWindowDoor& form_;
};

// Attaches the commands to the main window; they live as long as it does.
void AttachCaptureCommands(MainWindowDoor& form);
