/*
 * Passes each progress call to the replacement gauge once one is set, otherwise to the main
 * window's own gauge.
 */
#include "editing/PictureGauge.h"

#include "main/window/WorkDisplayDoor.h"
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
    if (replacement_)
        replacement_->SetPosition(position);
    else
        work_.SetPictureGaugePosition(position);
}

void PictureGauge::Pump()
{
    if (replacement_) {
        replacement_->Pump();
        return;
    }
    // Queued events are handled inside this call, so their handlers run in the middle of a pixel
    // routine.
    work_.PaintPictureGauge();
    Application->ProcessMessages();
}
