#pragma once
// The seek bar bound to a video graph: every TimerInterval milliseconds while
// it is shown it follows the graph's position (its maximum the duration)
// and raises OnTimer with the current and the stop position in milliseconds.
// Moving the bar by hand seeks the graph. Under a scripted media clock the
// timer leaves the steps to the script (Step).

#include "platform/forms/Timer.h"

#include <QSlider>
#include <cstdint>
#include <functional>

class TFilterGraph;

class TDSTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TDSTrackBar(TFilterGraph& graph, QWidget* parent = nullptr);

    int TimerInterval() const { return clock_.Interval; }
    void SetTimerInterval(int milliseconds) { clock_.Interval = milliseconds; }
    // The event of each step: (current, stop).
    std::function<void(int64_t, int64_t)> OnTimer;

    // One step of the clock, as the timer runs it.
    void Step();

protected:
    // The clock runs only while the bar is on the screen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TFilterGraph& graph_;
    TTimer clock_;
    bool following_ = false;
};
