#pragma once
// How the pixel routines report their progress and keep the window alive: the
// main window moves its processing gauge and lets the message queue run; a
// test replaces it with one of its own (a recorder, a hook that presses Break).

#include <chrono>

class PixelProgress {
public:
    virtual ~PixelProgress() = default;
    // The gauge's range is 0..maximum.
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    // Lets the message queue run once (the gauge is repainted by it).
    virtual void Pump() = 0;
};

// Reports nothing and lets nothing run.
class NoProgress : public PixelProgress {
public:
    void SetMaximum(int) override {}
    void SetPosition(int) override {}
    void Pump() override {}
};

// A routine's pace through its rows: the gauge follows every reported row, the
// queue runs at most once per row and only when PumpInterval has passed since
// it last ran, and once more when the routine ends; the gauge is then 0.
class RowPacer {
public:
    static constexpr std::chrono::milliseconds PumpInterval{30};

    RowPacer(PixelProgress& progress, int maximum);
    ~RowPacer();
    RowPacer(const RowPacer&) = delete;
    RowPacer& operator=(const RowPacer&) = delete;

    void Row(int position);

private:
    PixelProgress& progress_;
    std::chrono::steady_clock::time_point lastPump_;
};
