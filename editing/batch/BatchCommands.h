#pragma once
// The four flips of the Flip tab, Add Canvas and Convert: batch commands over
// the selected pictures, attached to the main window by their handlers' names.

#include <memory>

class PictureGauge;
class MainWindowDoor;

class BatchCommands {
public:
    BatchCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge) : form_(form), gauge_(std::move(gauge)) {}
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
};

void AttachBatchCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge);
