#pragma once
// The heavy contents of a window created at start-up (pictures, previews, long
// lists of icons), made the first time they are needed instead of when the
// window is created, so that start-up makes only what the first window shows.
// The handler that first shows them (FormShow, which runs on the screen's first
// show and on the modal seam's scripted road alike) calls Ensure(); so does any
// other handler that needs them, whether or not the window was shown before.

#include <functional>
#include <utility>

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
