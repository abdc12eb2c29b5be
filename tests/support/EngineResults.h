#pragma once

#include "engine/SweepTester.h"
#include "support/TestEnvironment.h"

#include <optional>

/** Counts the results that an engine announces, and waits for the next one. */
class EngineResults final : private juce::ChangeListener
{
public:
    explicit EngineResults (SweepTester& engineToWatch);
    ~EngineResults() override;

    /** Change messages the engine has sent so far. */
    int count() const noexcept { return numResults; }

    /** Runs the message loop until the engine has sent more than the given number of
        change messages, or the time-out passes. */
    testing::AssertionResult waitForMoreThan (int numResultsBefore, int timeoutMs = TestEnvironment::defaultTimeoutMs);

    /** Waits until the engine polls no more and every message posted so far has been
        handled: from then on no result is on its way unless something new happens. */
    testing::AssertionResult waitUntilQuiet();

    /** Starts a test and waits for its result; empty when none arrived in time. */
    std::optional<RtlResult> measure (int timeoutMs = TestEnvironment::defaultTimeoutMs);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    SweepTester& engine;
    int numResults = 0;

    JUCE_DECLARE_NON_COPYABLE (EngineResults)
};
