#pragma once
// The colour adjustments of the Color tab and the histogram window of the
// Tools tab, attached to the main window by their handlers' names.

#include <memory>

class PictureGauge;
class MainWindowDoor;

class ColourCommands {
public:
    ColourCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge) : form_(form), gauge_(std::move(gauge)) {}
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
};

void AttachColourCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge);
