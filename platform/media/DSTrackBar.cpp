/*
 * Keeps a slider and a filter graph in step, in both directions. While the bar is shown, a 40 ms
 * timer runs Step, which copies the graph's duration and position into the slider; dragging seeks
 * the graph.
 */
#include "platform/media/DSTrackBar.h"

#include "platform/media/FilterGraph.h"
#include "platform/media/MediaClock.h"

#include <algorithm>
#include <climits>

TDSTrackBar::TDSTrackBar(TFilterGraph& graph, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), graph_(graph), clock_(40, false)
{
    setRange(0, 0);
    // Under a scripted media clock the script runs the steps.
    clock_.OnTimer = [this] {
        if (!MediaClockScripted())
            Step();
    };
    connect(this, &QSlider::sliderMoved, this, [this](int position) {
        if (!following_ && graph_.Active())
            graph_.SetPosition(position);
    });
}

void TDSTrackBar::showEvent(QShowEvent* event)
{
    QSlider::showEvent(event);
    clock_.Enabled = true;
}

void TDSTrackBar::hideEvent(QHideEvent* event)
{
    QSlider::hideEvent(event);
    clock_.Enabled = false;
}

void TDSTrackBar::Step()
{
    if (!graph_.Active() || graph_.RenderedFile().isEmpty())
        return;
    const int64_t stop = graph_.Duration();
    const int64_t current = graph_.Position();
    // While the user holds the handle, setValue emits sliderMoved as well; the flag keeps that
    // from seeking the graph.
    following_ = true;
    // The range goes first because setValue clamps to it.
    setRange(0, int(std::min<int64_t>(stop, INT32_MAX)));
    setValue(int(std::min<int64_t>(current, INT32_MAX)));
    following_ = false;
    if (OnTimer)
        OnTimer(current, stop);
}
