#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

#include <sys/types.h>

/** A short-lived thread that calls into the audio drivers for the application: it opens
    the devices at start and closes them at the end.

    Unlike a fire-and-forget thread it keeps a handle, so the application can wait for it,
    bounded, before it destroys the objects the thread works on. The bound counts only the
    time in which the thread sits still (see ThreadActivity): a driver call that runs, or
    waits for a processor on a busy machine, is waited for as long as it moves.
*/
class AudioDeviceThread final : private juce::Thread
{
public:
    AudioDeviceThread (const juce::String& nameOfThread, std::function<void()> workToRun);
    ~AudioDeviceThread() override;

    bool start();

    /** Asks the work to give up what it has not begun (see juce::Thread::threadShouldExit)
        and waits until it has returned, or until the thread has sat still for the given
        time (-1: for ever). Returns whether it has returned. */
    bool finish (int stillMilliseconds);

private:
    void run() override;

    std::function<void()> work;
    /** The thread's id for the kernel, once it runs. */
    std::atomic<pid_t> threadId { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceThread)
};
