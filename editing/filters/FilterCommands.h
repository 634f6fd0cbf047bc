#pragma once
// Auto Contrast, Filters, Remove Noise and Resize of the Tools tab, attached
// to the main window by their handlers' names.

#include "editing/EditingWindows.h"

#include <memory>

class PictureGauge;
class MainWindowDoor;

class FilterCommands {
public:
    FilterCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge, const EditingWindows& windows)
        : form_(form), gauge_(std::move(gauge)), message_(windows.message), resize_(windows.resize),
          viewer_(windows.viewer)
    {}
    void ToolButton47Click();  // Auto Contrast
    void ToolButton32Click();  // Filters...
    void ToolButton16Click();  // Remove Noise...
    void ToolButton4Click();   // Resize...

private:
    MainWindowDoor& form_;
    std::shared_ptr<PictureGauge> gauge_;
    TMessageForm* message_;
    TResizeForm* resize_;
    CommandProgressDoor* viewer_;
};

void AttachFilterCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge, const EditingWindows& windows);
