/*
 * Gives the time of the innermost living scripted clock, else the steady clock; each script
 * restores the one it replaced, so they must end in reverse order.
 */
#include "platform/media/MediaClock.h"

#include <chrono>

namespace {
ScriptedMediaClock* scripted = nullptr;
}

int64_t MediaClockNow()
{
    if (scripted)
        return scripted->Now();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool MediaClockScripted() { return scripted != nullptr; }

ScriptedMediaClock::ScriptedMediaClock() : previous_(scripted) { scripted = this; }

ScriptedMediaClock::~ScriptedMediaClock() { scripted = previous_; }
