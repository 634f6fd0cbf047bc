#pragma once
// The platform's timer: while Enabled, with an Interval above 0 and an OnTimer
// handler, it calls OnTimer every Interval milliseconds from the event loop.
// Assigning Enabled or Interval restarts the count; a one-shot timer sets
// Enabled = false in its handler.

#include "platform/forms/Property.h"

#include <functional>
#include <memory>

class QTimer;

class TTimer {
public:
    // The platform's defaults: 1000 ms, enabled.
    explicit TTimer(int interval = 1000, bool enabled = true);
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    Property<int> Interval;
    Property<bool> Enabled;
    Property<std::function<void()>> OnTimer;

    // While the timer runs: the next OnTimer comes as soon as the events
    // already queued have been handled instead of at the end of the interval,
    // and the count starts again from that call. A handler whose work fills
    // its turn asks for it, so that work goes on at full speed between the
    // window's events. Assigning Enabled or Interval drops the request.
    void TickSoon();

private:
    void update();
    std::unique_ptr<QTimer> timer_;
    bool soon_ = false;
};
