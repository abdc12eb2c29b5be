#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include <sched.h>

/** Holds the calling thread back from the processor, deterministically, however busy or idle
    the machine is: the thread is pinned to one core at the lowest priority (nice 19), and a
    busy loop of ordinary priority, pinned to the same core, takes nearly all of it. The
    thread then stays runnable and gets about one part in seventy of that core.

    The busy loop stops and the thread's cores are given back when this object goes; its
    priority cannot be raised again without privileges, so a test starves a thread of its
    own, which ends afterwards.
*/
class CpuStarvation final
{
public:
    CpuStarvation();
    ~CpuStarvation();

    /** Spins on the calling thread until it has had the given processor time. */
    static void useProcessorTime (std::chrono::milliseconds time);

private:
    cpu_set_t previousCores {};
    std::atomic<bool> busy { true };
    std::thread busyLoop;
};
