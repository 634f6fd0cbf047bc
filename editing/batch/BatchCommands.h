#pragma once
// The four flips of the Flip tab, Add Canvas and Convert: batch commands over
// the selected pictures, attached to the main window by their handlers' names.

#include <memory>

class PictureGauge;
class TForm1;

class BatchCommands {
public:
    BatchCommands(TForm1& form, std::shared_ptr<PictureGauge> gauge) : form_(form), gauge_(std::move(gauge)) {}
    void ToolButton2Click();   // Flip Vertically
    void ToolButton9Click();   // Flip Horizontally
    void ToolButton12Click();  // Flip Left
    void ToolButton17Click();  // Flip Right
    void ToolButton49Click();  // Add Canvas...
    void ToolButton35Click();  // Convert...

private:
    struct Flip;
    void RunFlip(const Flip& flip);

    TForm1& form_;
    std::shared_ptr<PictureGauge> gauge_;
};

void AttachBatchCommands(TForm1& form, std::shared_ptr<PictureGauge> gauge);
