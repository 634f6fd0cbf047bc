#include "editing/PictureGauge.h"

#include "main/window/Unit1.h"

#include <QProgressBar>

void PictureGauge::SetMaximum(int maximum)
{
    if (replacement_)
        replacement_->SetMaximum(maximum);
    else
        form_.ProgressBar1->setMaximum(maximum);
}

void PictureGauge::SetPosition(int position)
{
    if (replacement_)
        replacement_->SetPosition(position);
    else
        form_.ProgressBar1->setValue(position);
}

void PictureGauge::Pump()
{
    if (replacement_) {
        replacement_->Pump();
        return;
    }
    form_.ProgressBar1->repaint();
    Application->ProcessMessages();
}
