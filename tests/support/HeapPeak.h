#pragma once
// The heap's highest use while a piece of code runs, kept by AddressSanitizer's
// allocation hooks (installed once for the process). Without the sanitizer the
// tests that need it skip.

#include <cstdint>

namespace heap_peak {

// True when the hooks are in place (a sanitizer build).
bool Available();
// Starts a new measure from the heap's use now.
void Reset();
// The highest use since Reset above the use at Reset, in bytes.
int64_t RiseSinceReset();

}  // namespace heap_peak
