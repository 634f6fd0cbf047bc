/*
 * Passes a routine's progress to the replacement gauge once one is set, and otherwise to the
 * window's own gauge, whose repaints are throttled.
 */
#include "editing/roads/PictureGauge.h"

#include "main/shared/WorkDisplayDoor.h"
#include "platform/forms/Forms.h"

void PictureGauge::SetMaximum(int maximum)
{
    if (replacement_)
        replacement_->SetMaximum(maximum);
    else
        work_.SetPictureGaugeMax(maximum);
}

void PictureGauge::SetPosition(int position)
{
    if (replacement_) {
        replacement_->SetPosition(position);
        return;
    }
    position_ = position;
    Show(position == 0);
}

void PictureGauge::Pump()
{
    if (replacement_) {
        replacement_->Pump();
        return;
    }
    Show(false);
    Application->ProcessMessages();
}

void PictureGauge::Show(bool force)
{
    const auto now = std::chrono::steady_clock::now();
    // A position that comes 20 ms after the last repaint is only stored; a later Pump shows it
    // once 50 ms have passed.
    if (!force && now - shown_ < RepaintInterval)
        return;
    shown_ = now;
    work_.SetPictureGaugePosition(position_);
    work_.PaintPictureGauge();
}
