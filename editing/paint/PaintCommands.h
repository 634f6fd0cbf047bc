#pragma once
// Add Text and the little painter, attached to the main window by their
// handlers' names.

class TForm1;

class PaintCommands {
public:
    explicit PaintCommands(TForm1& form) : form_(form) {}
    void ToolButton53Click();  // Add Text...
    void ToolButton73Click();  // Little Painter...

private:
    TForm1& form_;
};

void AttachPaintCommands(TForm1& form);
