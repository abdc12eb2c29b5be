#pragma once

#include "engine/SweepTester.h"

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
    bool waitForMoreThan (int numResultsBefore, int timeoutMs);

    /** Starts a test and waits for its result; empty when none arrived in time. */
    std::optional<RtlResult> measure (int timeoutMs);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    SweepTester& engine;
    int numResults = 0;

    JUCE_DECLARE_NON_COPYABLE (EngineResults)
};
