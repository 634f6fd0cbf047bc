#pragma once
// The program's top-level windows: the splash first, then every window of the
// program once in its fixed order, owned for the run and destroyed in the
// reverse order of their creation.

#include "main/settings/UserPreferences.h"

#include <QStringList>
#include <memory>
#include <vector>

class QWidget;
class TForm1;
class TSplashForm;

// What the program sets before its application object exists: the time zone
// read once. (No OpenGL attribute: the browser control makes the context it
// shares on its first start, so start-up maps no OpenGL driver.)
void PrepareProcess();
// What the program sets once its application object exists, before any
// window: its name and title, the style handing out the shared standard
// icons, the drive letters, the scanner's own dialog and
// the picture classes by extension.
void PrepareApplication();

class ProgramWindows {
public:
    ProgramWindows() = default;
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;
    ~ProgramWindows();

    // The splash, shown and painted at its first opacity.
    void ShowSplash();
    // Every window in its order, the splash fading in step by step; returns
    // the main window, not shown yet.
    TForm1* CreateAll(const QStringList& arguments);

private:
    template <class Window, class... Arguments>
    Window* Create(Arguments&&... arguments);

    // The user's preferences, made before the windows and outliving them.
    UserPreferences prefs_;
    std::vector<std::unique_ptr<QWidget>> windows_;
    TSplashForm* splash_ = nullptr;
};
