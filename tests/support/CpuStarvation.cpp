#include "support/CpuStarvation.h"

#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
/** One core that the calling thread may run on. */
cpu_set_t oneCoreOf (const cpu_set_t& cores)
{
    cpu_set_t one;
    CPU_ZERO (&one);

    for (int core = 0; core < CPU_SETSIZE; ++core)
    {
        if (CPU_ISSET (core, &cores))
        {
            CPU_SET (core, &one);
            break;
        }
    }

    return one;
}

std::chrono::nanoseconds threadProcessorTime()
{
    timespec time {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &time);
    return std::chrono::seconds (time.tv_sec) + std::chrono::nanoseconds (time.tv_nsec);
}
} // namespace

CpuStarvation::CpuStarvation()
{
    ::sched_getaffinity (0, sizeof (previousCores), &previousCores);
    const auto core = oneCoreOf (previousCores);

    // The loop takes this thread's core from the start, and its ordinary priority, as it
    // starts before this thread drops its own.
    ::sched_setaffinity (0, sizeof (core), &core);
    busyLoop = std::thread ([this]
                            {
                                while (busy.load (std::memory_order_relaxed))
                                {
                                } });
    ::setpriority (PRIO_PROCESS, (id_t)::gettid(), 19);
}

CpuStarvation::~CpuStarvation()
{
    busy = false;
    busyLoop.join();
    ::sched_setaffinity (0, sizeof (previousCores), &previousCores);
}

void CpuStarvation::useProcessorTime (std::chrono::milliseconds time)
{
    const auto until = threadProcessorTime() + time;

    while (threadProcessorTime() < until)
    {
    }
}
