#include "platform/core/Cores.h"

#include <algorithm>
#include <sched.h>
#include <thread>

int UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores)
                                                                      : int(std::thread::hardware_concurrency());
    return std::max(1, count);
}
