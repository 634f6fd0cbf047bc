#pragma once
// Auto Contrast, Filters, Remove Noise and Resize of the Tools tab, attached
// to the main window by their handlers' names.

#include <memory>

class PictureGauge;
class MainWindowDoor;

class FilterCommands {
public:
    FilterCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge) : form_(form), gauge_(std::move(gauge)) {}
    void ToolButton47Click();  // Auto Contrast
    void ToolButton32Click();  // Filters...
    void ToolButton16Click();  // Remove Noise...
    void ToolButton4Click();   // Resize...

private:
    MainWindowDoor& form_;
    std::shared_ptr<PictureGauge> gauge_;
};

void AttachFilterCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge);
