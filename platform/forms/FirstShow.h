#pragma once
// The heavy contents of a window created at start-up (pictures, previews, long
// lists of icons, big controls), made the first time they are needed instead
// of when the window is created, so that start-up makes only what the first
// window shows.
// The handler that first shows them (FormShow, which runs on the screen's first
// show and on the modal seam's scripted road alike) calls Ensure(); so does any
// other handler that needs them, whether or not the window was shown before.

#include <functional>
#include <utility>

class QWidget;

class FirstShowContents {
public:
    explicit FirstShowContents(std::function<void()> build) : build_(std::move(build)) {}

    // Makes the contents unless they are made already.
    void Ensure()
    {
        if (!build_)
            return;
        const std::function<void()> build = std::move(build_);
        build_ = nullptr;
        build();
    }

private:
    std::function<void()> build_;
};

// One control of a window made the first time it is asked for: by the handler
// that first shows it, or by any handler that reads it before. Everyone reaches
// it through Get(), so there is one road to it, shown or not.
template <class Widget>
class OnDemand {
public:
    // make: builds the control in its place in the window and returns it.
    explicit OnDemand(std::function<Widget*()> make) : make_(std::move(make)) {}

    Widget& Get()
    {
        if (!made_) {
            made_ = make_();
            make_ = nullptr;
        }
        return *made_;
    }

private:
    std::function<Widget*()> make_;
    Widget* made_ = nullptr;
};

// A control made after its window stands last in the window's Tab order; this
// puts the controls of `made` just before `next` (and so before every control
// that followed `next`), where they stood had they been made with the window.
void FocusBefore(QWidget* made, QWidget* next);
