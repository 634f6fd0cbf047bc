#pragma once
// One step of a video seek bar (every 40 ms while a graph plays): the bar
// follows the graph's position and the label shows the duration in the
// locale's long time format; at the end of the file the graph stops, is made
// inactive and the bar goes back to 0, so the next Play starts from the start.

class QLabel;
class QSlider;
class TFilterGraph;

// True when the end was reached (the caller stops its clock).
bool StepSeekBar(TFilterGraph& graph, QSlider& bar, QLabel& duration);
