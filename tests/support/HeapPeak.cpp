/*
 * Counts heap bytes through the sanitizer's allocation hooks, which update a running total and
 * raise a peak that RiseSinceReset compares with the total at Reset. The counters are atomic
 * because allocations may come from several threads.
 */
#include "tests/support/HeapPeak.h"

#include "tests/Sanitizers.h"

#include <atomic>
#include <cstddef>

#ifdef PIXVALE_ASAN
// The sanitizer runtime's allocator hooks (GCC ships no header for them).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

namespace heap_peak {
namespace {

std::atomic<int64_t> current{0}, peak{0};
int64_t start = 0;

#ifdef PIXVALE_ASAN
void Allocated(const volatile void*, size_t size)
{
    const int64_t now = current.fetch_add(int64_t(size)) + int64_t(size);
    // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    int64_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
}

// The hook gets no size, so the allocator is asked for it.
void Freed(const volatile void* pointer) { current.fetch_sub(int64_t(__sanitizer_get_allocated_size(pointer))); }

bool Install()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&Allocated, &Freed) != 0;
    return installed;
}
#else
bool Install() { return false; }
#endif

}  // namespace

bool Available() { return Install(); }

void Reset()
{
    Install();
    start = current.load();
    peak = start;
}

int64_t RiseSinceReset() { return peak.load() - start; }

}  // namespace heap_peak
