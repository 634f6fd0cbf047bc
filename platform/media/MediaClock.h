#pragma once
// The clock that video playing and capture devices run by: the steady clock of
// the machine, or, while a ScriptedMediaClock lives (tests), a time that the
// script sets. Under a scripted clock a capture device delivers exactly the
// frames due by that time and a playing graph's position moves with it, so
// that timers driven by hand meet the same frames on every run.

#include <cstdint>

// Milliseconds of the clock in use (from an arbitrary start).
int64_t MediaClockNow();
bool MediaClockScripted();

class ScriptedMediaClock {
public:
    ScriptedMediaClock();
    ~ScriptedMediaClock();
    ScriptedMediaClock(const ScriptedMediaClock&) = delete;
    ScriptedMediaClock& operator=(const ScriptedMediaClock&) = delete;

    int64_t Now() const { return now_; }
    void Advance(int64_t milliseconds) { now_ += milliseconds; }

private:
    int64_t now_ = 0;
    ScriptedMediaClock* previous_;
};
