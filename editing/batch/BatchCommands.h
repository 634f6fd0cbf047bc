#pragma once
// The four flips of the Flip tab, Add Canvas and Convert: batch commands over
// the selected pictures, attached to the main window by their handlers' names.

#include "editing/EditingWindows.h"

#include <memory>

class PictureGauge;
class MainWindowDoor;

class BatchCommands {
public:
    BatchCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge, const EditingWindows& windows)
        : form_(form), gauge_(std::move(gauge)), message_(windows.message), addCanvas_(windows.addCanvas),
          convert_(windows.convert), viewer_(windows.viewer)
    {}
    void ToolButton2Click();   // Flip Vertically
    void ToolButton9Click();   // Flip Horizontally
    void ToolButton12Click();  // Flip Left
    void ToolButton17Click();  // Flip Right
    void ToolButton49Click();  // Add Canvas...
    void ToolButton35Click();  // Convert...

private:
    struct Flip;
    void RunFlip(const Flip& flip);

    MainWindowDoor& form_;
    std::shared_ptr<PictureGauge> gauge_;
    TMessageForm* message_;
    TAddCanvasForm* addCanvas_;
    TConvertForm* convert_;
    CommandProgressDoor* viewer_;
};

void AttachBatchCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge, const EditingWindows& windows);
