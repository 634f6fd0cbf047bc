#pragma once
// The full-screen viewer as the commands working on the main list reach it
// through the main window: while the viewer shows, it stays in step with the
// list. Hidden, it is left alone.

#include <QString>

class ViewerDoor {
public:
    virtual ~ViewerDoor() = default;

    // The list's focused entry with caption over it ("Processing...").
    virtual void KeepViewerInStep(const QString& caption) = 0;
    // The list's focused entry shown again.
    virtual void ReloadViewer() = 0;
};
