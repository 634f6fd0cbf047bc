#pragma once
// The program's top-level windows: the splash first, then every window of the
// program once in its fixed order, owned for the run and destroyed in the
// reverse order of their creation.

#include <QStringList>
#include <memory>
#include <vector>

class QWidget;
class TForm1;
class TSplashForm;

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

    std::vector<std::unique_ptr<QWidget>> windows_;
    TSplashForm* splash_ = nullptr;
};
