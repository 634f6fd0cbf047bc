#pragma once
// A window created at start-up that builds its controls on its first show, so
// that start-up makes only what the first window shows. Everything the program
// reads of it before then (its title, its size, values kept for its controls)
// is made by its constructor; its controls are made by the builder it hands
// here, once: before its first show on the screen (so that it takes its size
// from its layout), on the seam's scripted road by FormShow, or by a handler
// that needs them earlier through EnsureContents().

#include "platform/forms/FirstShow.h"
#include "platform/forms/Forms.h"

#include <functional>
#include <utility>

class TFirstShowForm : public TForm {
public:
    // Builds the controls now, unless they are built already.
    void EnsureContents() { contents_.Ensure(); }

    void setVisible(bool visible) override
    {
        if (visible)
            EnsureContents();
        TForm::setVisible(visible);
    }
    // A window with a FormShow of its own calls this one first.
    void FormShow() override { EnsureContents(); }

protected:
    TFirstShowForm(QWidget* parent, std::function<void()> build) : TForm(parent), contents_(std::move(build)) {}

private:
    FirstShowContents contents_;
};
