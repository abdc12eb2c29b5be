/*
 * Runs one piece of work on a thread of its own and lets the owner wait for it, either without
 * bound or until the thread has sat still for a given time. run() stores the kernel thread id,
 * which finish() hands to ThreadActivity once it is set, and the destructor waits for ever.
 */
#include "app/AudioDeviceThread.h"

#include "app/ThreadActivity.h"

#include <optional>

#include <unistd.h>

namespace
{
// How often a bounded finish looks at the thread.
constexpr int lookIntervalMs = 50;
} // namespace

AudioDeviceThread::AudioDeviceThread (const juce::String& nameOfThread, std::function<void()> workToRun)
    : juce::Thread (nameOfThread), work (std::move (workToRun))
{
}

AudioDeviceThread::~AudioDeviceThread() { finish (-1); }

bool AudioDeviceThread::start() { return startThread(); }

bool AudioDeviceThread::finish (int stillMilliseconds)
{
    signalThreadShouldExit();

    if (stillMilliseconds < 0)
        return waitForThreadToExit (-1);

    // A thread not yet running waits for a processor: it moves.
    std::optional<ThreadActivity> activity;

    // Each turn waits up to 50 ms; a stored id of 0 means run() has not begun, so no stillness is
    // counted yet.
    while (! waitForThreadToExit (lookIntervalMs))
    {
        if (! activity.has_value())
        {
            if (const auto id = threadId.load(); id != 0)
                activity.emplace (id);

            continue;
        }

        if (activity->hasBeenStillFor (stillMilliseconds))
            return false;
    }

    return true;
}

void AudioDeviceThread::run()
{
    threadId = ::gettid();
    work();
}
