#pragma once
// Where the pixel routines of the editing commands report while one runs: the
// main window's processing gauge and its message queue, or a gauge put in
// their place (a test's recorder, a hook that presses Break).

#include "editing/pixels/PixelProgress.h"

#include <chrono>
#include <memory>

class WorkDisplayDoor;

class PictureGauge : public PixelProgress {
public:
    // The window's gauge shows the position reached at most this often (and
    // at once when a routine starts or ends, at 0): a repaint per row would
    // cost a routine more than its rows.
    static constexpr std::chrono::milliseconds RepaintInterval{50};

    explicit PictureGauge(WorkDisplayDoor& work) : work_(work) {}
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    void Pump() override;
    // From now on the routines report to progress instead.
    void Replace(std::unique_ptr<PixelProgress> progress) { replacement_ = std::move(progress); }

private:
    // Shows the position reached and repaints the gauge when RepaintInterval
    // has passed since it last did, or when forced.
    void Show(bool force);

    WorkDisplayDoor& work_;
    std::unique_ptr<PixelProgress> replacement_;
    int position_ = 0;
    std::chrono::steady_clock::time_point shown_{};
};
