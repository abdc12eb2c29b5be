#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** A one-shot call on the message thread after a delay, cancelled when its owner is
    destroyed, so it can never reach an object that is gone. */
class DelayedCall final : private juce::Timer
{
public:
    DelayedCall() = default;
    ~DelayedCall() override { stopTimer(); }

    /** Schedules the call, replacing one that is still pending. */
    void schedule (int delayMilliseconds, std::function<void()> callToMake)
    {
        call = std::move (callToMake);
        startTimer (juce::jmax (1, delayMilliseconds));
    }

    bool isPending() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        stopTimer();
        if (auto callToMake = std::exchange (call, nullptr))
            callToMake();
    }

    std::function<void()> call;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayedCall)
};
