/*
 * Drives one QTimer from three properties whose callbacks all run update(), which stops the count
 * and starts it again only if the timer may tick.
 */
#include "platform/forms/Timer.h"

#include <QTimer>
#include <utility>

TTimer::TTimer(int interval, bool enabled)
    : Interval(interval, [this](const int&) { update(); }), Enabled(enabled, [this](const bool&) { update(); }),
      OnTimer(nullptr, [this](const std::function<void()>&) { update(); }), timer_(std::make_unique<QTimer>())
{
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        // TickSoon left the interval at 0, which would fire without pause. It is restored before
        // the handler runs, so that the handler's own changes win.
        if (std::exchange(soon_, false))
            timer_->start(Interval.get());  // the early tick: the count starts again
        // A copy: the handler may assign a new one.
        const std::function<void()> handler = OnTimer;
        if (handler)
            handler();
    });
}

TTimer::~TTimer() = default;

void TTimer::TickSoon()
{
    if (!timer_->isActive())
        return;
    soon_ = true;
    timer_->start(0);
}

void TTimer::update()
{
    soon_ = false;
    timer_->stop();
    if (Enabled && Interval > 0 && OnTimer.get())
        timer_->start(Interval.get());
}
