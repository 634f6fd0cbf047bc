#pragma once
// tools/bench-smoke.sh starts every benchmark program once, with
// PIXVALE_BENCH_SMOKE set, only to prove that it still starts, runs a case and
// ends cleanly. A program whose inputs are camera-sized takes its sizes through
// SmokeOr, which gives the small size in that run: the sanitizer build it runs
// in refuses a 24-megapixel picture, and unoptimised code would spend minutes
// on one. The figures of such a run mean nothing.
#include <cstdlib>

inline bool SmokeRun()
{
    static const bool smoke = std::getenv("PIXVALE_BENCH_SMOKE") != nullptr;
    return smoke;
}

// real in a measuring run, small in the smoke run.
template <class T>
T SmokeOr(T real, T small)
{
    return SmokeRun() ? small : real;
}
