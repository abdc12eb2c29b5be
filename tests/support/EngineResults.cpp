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

bool EngineResults::waitForMoreThan (int numResultsBefore, int timeoutMs)
{
    return TestEnvironment::waitUntil ([&]
                                       { return numResults > numResultsBefore; },
                                       timeoutMs);
}

std::optional<RtlResult> EngineResults::measure (int timeoutMs)
{
    const int before = numResults;
    engine.startMeasurement();

    if (! waitForMoreThan (before, timeoutMs))
        return std::nullopt;

    return engine.result;
}

void EngineResults::changeListenerCallback (juce::ChangeBroadcaster*)
{
    ++numResults;
}
