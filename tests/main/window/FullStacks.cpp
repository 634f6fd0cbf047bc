// Linked into the executables whose tests play videos: Qt Multimedia's video
// window keeps its backing store past its own destruction, and the allocation
// is made where only a full stack (slow to take on every allocation) shows
// the video window's frames that the leak suppression names. Every other test
// executable keeps the sanitizer's fast stacks. A full stack is taken frame by
// frame, so it stops at ten, half the time of thirty: the video window's
// frame is among the first six, and its suppression also covers the blocks
// that the suppressed one holds.
#include "tests/Sanitizers.h"

#ifdef PIXVALE_ASAN
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=10";
}
#endif
