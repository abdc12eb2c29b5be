#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

/** A call that runs later on the message thread, and never once its owner is destroyed,
    so it can never reach an object that is gone.

    trigger() may be used from any thread and runs the call as soon as the message loop
    gets to it; several triggers before then make one call. triggerAfter() is for the
    message thread and runs the call once after a delay. */
class DeferredCall final : private juce::AsyncUpdater, private juce::Timer
{
public:
    explicit DeferredCall (std::function<void()> callToMake) : call (std::move (callToMake)) {}

    ~DeferredCall() override
    {
        cancelPendingUpdate();
        stopTimer();
    }

    void trigger() { triggerAsyncUpdate(); }

    /** Runs the call after the delay, replacing a delayed call that is still pending. */
    void triggerAfter (int delayMilliseconds) { startTimer (juce::jmax (1, delayMilliseconds)); }

private:
    void handleAsyncUpdate() override { call(); }

    void timerCallback() override
    {
        stopTimer();
        call();
    }

    const std::function<void()> call;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeferredCall)
};
