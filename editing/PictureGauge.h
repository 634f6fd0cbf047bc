#pragma once
// Where the pixel routines of the editing commands report while one runs: the
// main window's processing gauge and its message queue, or a gauge put in
// their place (a test's recorder, a hook that presses Break).

#include "editing/pixels/PixelProgress.h"

#include <memory>

class WorkDisplayDoor;

class PictureGauge : public PixelProgress {
public:
    explicit PictureGauge(WorkDisplayDoor& work) : work_(work) {}
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    void Pump() override;
    // From now on the routines report to progress instead.
    void Replace(std::unique_ptr<PixelProgress> progress) { replacement_ = std::move(progress); }

private:
    WorkDisplayDoor& work_;
    std::unique_ptr<PixelProgress> replacement_;
};
