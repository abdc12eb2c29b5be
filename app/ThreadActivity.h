#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** Tells a thread of this process that sits still from one that moves.

    A bound that ends the program must never take a busy machine for a stuck program. A
    thread that waits for a processor uses no processor time, just as one stuck in a call
    that never returns, so its processor time alone cannot tell them apart. The kernel can:
    a thread moves while it runs, while it waits on a run queue, or while it is runnable.
    Only the time in which it did none of these counts as still.
*/
class ThreadActivity final
{
public:
    /** Follows the thread with this id (as gettid() gives it), from now on. */
    explicit ThreadActivity (pid_t threadId);

    /** Follows the calling thread. */
    static ThreadActivity ofCallingThread();

    /** True once the thread has not moved at all for the given time. Each call looks at the
        thread again; a thread that cannot be looked at (gone, or no /proc) counts as still,
        so the bound that asks still ends. */
    bool hasBeenStillFor (int milliseconds);

private:
    /** What the kernel counts for the thread: time on a processor, time waiting for one
        (both in nanoseconds), and whether it is runnable now. */
    struct Reading
    {
        juce::uint64 ranNs = 0;
        juce::uint64 waitedNs = 0;
        bool runnable = false;
        bool readable = false;
    };

    Reading read() const;

    juce::String taskFolder;
    Reading last;
    double lastMovedMs = 0.0;
};
