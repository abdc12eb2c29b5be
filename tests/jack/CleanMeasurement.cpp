#include "tests/jack/CleanMeasurement.h"

#include "support/TestEnvironment.h"

testing::AssertionResult measureUntilNoXrun (const std::function<std::optional<RtlResult>()>& measureOnce, RtlResult& result)
{
    // A machine loaded by several builds at once can keep the server late for many
    // measurements in a row; it is given the common bound of every wait to calm down.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) TestEnvironment::defaultTimeoutMs;

    for (int numFlagged = 0;; ++numFlagged)
    {
        const auto measured = measureOnce();

        if (! measured.has_value())
            return testing::AssertionFailure() << "measurement " << numFlagged + 1 << " gave no result, after "
                                               << numFlagged << " flagged for an xrun";

        if (! measured->xRunOccurred)
        {
            result = *measured;
            return testing::AssertionSuccess();
        }

        if (juce::Time::getMillisecondCounter() >= giveUpAt)
            return testing::AssertionFailure() << "no measurement without an xrun in " << TestEnvironment::defaultTimeoutMs / 1000
                                               << " s: all " << numFlagged + 1 << " measurements were flagged for one";
    }
}
