#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The short-lived thread that opens the audio devices at start.

    Unlike a fire-and-forget thread it keeps a handle, so the application can wait for it
    before it destroys the objects the thread works on.
*/
class StartupThread final : private juce::Thread
{
public:
    explicit StartupThread (std::function<void()> workToRun)
        : juce::Thread ("Audio start-up"), work (std::move (workToRun))
    {
    }

    ~StartupThread() override { finish (-1); }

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartupThread)
};
