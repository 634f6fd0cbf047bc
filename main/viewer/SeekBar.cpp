/*
 * Mirrors a playing graph's position and duration onto the slider and label at each call, then
 * shuts the graph down and zeroes the slider once playback ends.
 */
#include "main/viewer/SeekBar.h"

#include "platform/classes/Texts.h"
#include "platform/media/FilterGraph.h"

#include <QLabel>
#include <QSlider>
#include <QTime>

bool StepSeekBar(TFilterGraph& graph, QSlider& bar, QLabel& duration)
{
    if (!graph.Active())
        return false;
    const int64_t stop = graph.Duration();
    const int64_t current = graph.Position();
    if (stop > 0) {
        bar.setRange(0, int(stop));
        bar.setValue(int(current));
        duration.setText(TimeToStr(QTime(0, 0).addMSecs(int(stop))));
    }
    // Without a known duration, AtEnd alone decides.
    if (!graph.AtEnd() && !(stop > 0 && current >= stop))
        return false;
    graph.Stop();
    graph.SetActive(false);
    bar.setValue(0);
    return true;
}
