#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <optional>

namespace
{
/** A timer that notes the millisecond counter at its first call and stops. */
class OneShot final : public juce::Timer
{
public:
    void timerCallback() override
    {
        stopTimer();
        calledAt = juce::Time::getMillisecondCounter();
    }

    std::optional<juce::uint32> calledAt;
};
} // namespace

// JUCE's timer thread sleeps until a timer is due, however long; a timer started after a
// long quiet spell still waits its whole interval, and the approximate counter is current.
TEST (TimerThread, ATimerStartedAfterAQuietSpellWaitsItsWholeInterval)
{
    OneShot first;
    first.startTimer (10);
    ASSERT_TRUE (TestEnvironment::waitUntil ("a first timer to run", [&]
                                             { return first.calledAt.has_value(); }));

    // A quiet spell in which no timer of this test runs.
    juce::Thread::sleep (1000);

    // The clock read straight: getMillisecondCounter() would bring the last value that the
    // approximate counter could give up to the present, and hide a stale one.
    const auto now = (juce::uint32) juce::Time::getMillisecondCounterHiRes();
    EXPECT_GE (juce::Time::getApproximateMillisecondCounter(), now);

    OneShot second;
    const auto startedAt = juce::Time::getMillisecondCounter();
    second.startTimer (300);
    ASSERT_TRUE (TestEnvironment::waitUntil ("the second timer to run", [&]
                                             { return second.calledAt.has_value(); }));
    EXPECT_GE (*second.calledAt - startedAt, 300u);
}
