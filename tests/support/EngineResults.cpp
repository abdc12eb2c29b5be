/*
 * Counts the change messages a SweepTester broadcasts, listening from construction to destruction,
 * and turns that count into waits: measure notes the count, starts a measurement, runs the message
 * loop until the count grows and then reads the engine's result.
 */
#include "support/EngineResults.h"

#include "support/TestEnvironment.h"

EngineResults::EngineResults (SweepTester& engineToWatch) : engine (engineToWatch)
{
    engine.addChangeListener (this);
}

EngineResults::~EngineResults()
{
    engine.removeChangeListener (this);
}

testing::AssertionResult EngineResults::waitForMoreThan (int numResultsBefore, int timeoutMs)
{
    return TestEnvironment::waitUntil (
        "more than " + juce::String (numResultsBefore) + " results from the engine",
        [&]
        { return numResults > numResultsBefore; },
        timeoutMs);
}

testing::AssertionResult EngineResults::waitUntilQuiet()
{
    // The poll must stop first, because runPostedMessages can only flush change messages that a
    // poll has already posted.
    if (auto polled = TestEnvironment::waitUntil ("the engine's poll to stop", [this]
                                                  { return ! engine.isTimerRunning(); });
        ! polled)
        return polled;

    return TestEnvironment::runPostedMessages();
}

std::optional<RtlResult> EngineResults::measure (int timeoutMs)
{
    // The count is taken before the start, so that a result announced during startMeasurement
    // still counts as new.
    const int before = numResults;
    engine.startMeasurement();

    if (! waitForMoreThan (before, timeoutMs))
        return std::nullopt;

    return engine.getResult();
}

void EngineResults::changeListenerCallback (juce::ChangeBroadcaster*)
{
    ++numResults;
}
