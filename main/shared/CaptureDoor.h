#pragma once
// What the snapshot and screenshot commands reach of the main window: the
// frames taken, the window stepping aside for a screenshot, its title and its
// place in front of the others.

#include <memory>

#include "main/shared/Snapshots.h"

class CaptureDoor {
public:
    virtual ~CaptureDoor() = default;

    // The frames of the snapshot commands: made by the command before its
    // dialog opens, filled by the dialog, freed by the command after saving;
    // with the number taken so far.
    virtual std::unique_ptr<SnapshotFrames>& TakenSnapshots() = 0;
    virtual int& SnapshotsTaken() = 0;
    // While a screenshot is taken the window is hidden, and the paste that
    // follows proposes "Screenshot".
    virtual bool TakingScreenshot() const = 0;
    virtual void StepAsideForScreenshot() = 0;
    virtual void ComeBackFromScreenshot() = 0;
    // The window's caption back to the program's name.
    virtual void ResetTitle() = 0;
    // The window shown, raised over the others and made the active one.
    virtual void BringToFront() = 0;
};
