/*
 * Counts the processor cores open to the process and lowers a thread's priority, both through
 * Linux scheduler calls.
 */
#include "platform/core/Cores.h"

#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

int UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores)
                                                                      : int(std::thread::hardware_concurrency());
    return std::max(1, count);
}

void LowerThreadPriority()
{
    // On Linux the nice value belongs to each thread, named by its id.
    const id_t thread = id_t(gettid());
    // getpriority can rightly return -1, so errno, cleared beforehand, is what tells a failure
    // from a nice value.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(nice + 10, 19));
}
