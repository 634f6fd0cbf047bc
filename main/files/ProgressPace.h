#pragma once
// How often a file command that works file by file shows its progress: at its
// first file, then at most every 50 ms. Painting the window and running its
// messages after every file would take longer than many a copy.

#include <QElapsedTimer>

class ProgressPace {
public:
    // Whether the file about to be handled is shown.
    bool Due() const { return !shown_.isValid() || shown_.hasExpired(IntervalMs); }
    // Called once the window has shown it.
    void Shown() { shown_.start(); }

private:
    static constexpr int IntervalMs = 50;
    QElapsedTimer shown_;
};
