#pragma once
// The main window's commands that take frames from videos and capture devices:
// "Simple Grabber..." (ToolButton68Click), "Capture As Images..."
// (ToolButton134Click) and "Capture As Film Clip..." (ToolButton135Click),
// attached by handler name.

class MainWindowDoor;
class TSimpleGrabberForm;
class TVideoCapAsFilmForm;
class TVideoCapAsImagesForm;

// The dialogs the commands open.
struct CaptureWindows {
    TSimpleGrabberForm& grabber;
    TVideoCapAsImagesForm& images;
    TVideoCapAsFilmForm& film;
};

class CaptureCommands {
public:
    CaptureCommands(MainWindowDoor& form, const CaptureWindows& windows) : form_(form), windows_(windows) {}
    void ToolButton68Click();   // Simple Grabber...
    void ToolButton134Click();  // Capture As Images...
    void ToolButton135Click();  // Capture As Film Clip...

private:
    MainWindowDoor& form_;
    CaptureWindows windows_;
};

// Attaches the commands to the main window; they live as long as it does.
void AttachCaptureCommands(MainWindowDoor& form, const CaptureWindows& windows);
