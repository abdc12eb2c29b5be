#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** A short-lived thread that calls into the audio drivers for the application: it opens
    the devices at start and closes them at the end.

    Unlike a fire-and-forget thread it keeps a handle, so the application can wait for it,
    for a bounded time, before it destroys the objects the thread works on.
*/
class AudioDeviceThread final : private juce::Thread
{
public:
    AudioDeviceThread (const juce::String& nameOfThread, std::function<void()> workToRun)
        : juce::Thread (nameOfThread), work (std::move (workToRun))
    {
    }

    ~AudioDeviceThread() override { finish (-1); }

    bool start() { return startThread(); }

    /** Asks the work to give up what it has not begun (see juce::Thread::threadShouldExit)
        and waits until it has returned, at most the given time (-1: for ever). Returns
        whether it has. */
    bool finish (int timeoutMilliseconds)
    {
        signalThreadShouldExit();
        return waitForThreadToExit (timeoutMilliseconds);
    }

private:
    void run() override { work(); }

    std::function<void()> work;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceThread)
};
