#pragma once
// The colour adjustments of the Color tab and the histogram window of the
// Tools tab, attached to the main window by their handlers' names.

#include "editing/EditingWindows.h"

#include <memory>

class PictureGauge;
class MainWindowDoor;

class ColourCommands {
public:
    ColourCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge, const EditingWindows& windows)
        : form_(form), gauge_(std::move(gauge)), preparation_(windows.preparation), histogram_(windows.histogram),
          viewer_(windows.viewer)
    {}
    void ToolButton38Click();  // Brightness...
    void ToolButton39Click();  // Contrast...
    void ToolButton40Click();  // Saturation...
    void ToolButton41Click();  // Gamma...
    void ToolButton46Click();  // Color Balance...
    void ToolButton45Click();  // Gistogramm

private:
    struct Adjustment;
    void RunAdjustment(const Adjustment& adjustment);

    MainWindowDoor& form_;
    std::shared_ptr<PictureGauge> gauge_;
    TPreparationForm* preparation_;
    TGistogrammForm* histogram_;
    CommandProgressDoor* viewer_;
};

void AttachColourCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge, const EditingWindows& windows);
