#include "editing/pixels/PixelProgress.h"

RowPacer::RowPacer(PixelProgress& progress, int maximum)
    : progress_(progress), lastPump_(std::chrono::steady_clock::now())
{
    progress_.SetMaximum(maximum);
}

RowPacer::~RowPacer()
{
    // Runs also while an error leaves the routine: neither call raises.
    progress_.SetPosition(0);
    progress_.Pump();
}

void RowPacer::Row(int position)
{
    progress_.SetPosition(position);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ >= PumpInterval) {
        lastPump_ = now;
        progress_.Pump();
    }
}
