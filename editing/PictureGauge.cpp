#include "editing/PictureGauge.h"

#include "main/window/MainWindowDoor.h"
#include "platform/forms/Forms.h"

void PictureGauge::SetMaximum(int maximum)
{
    if (replacement_)
        replacement_->SetMaximum(maximum);
    else
        form_.SetPictureGaugeMax(maximum);
}

void PictureGauge::SetPosition(int position)
{
    if (replacement_)
        replacement_->SetPosition(position);
    else
        form_.SetPictureGaugePosition(position);
}

void PictureGauge::Pump()
{
    if (replacement_) {
        replacement_->Pump();
        return;
    }
    form_.PaintPictureGauge();
    Application->ProcessMessages();
}
