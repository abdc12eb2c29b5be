#include "tests/jack/CleanMeasurement.h"

namespace
{
// A late wake-up is rare at the periods the tests use; twenty flagged in a row is no longer chance.
constexpr int maxMeasurements = 20;
} // namespace

testing::AssertionResult measureUntilNoXrun (const std::function<std::optional<RtlResult>()>& measureOnce, RtlResult& result)
{
    for (int numFlagged = 0; numFlagged < maxMeasurements; ++numFlagged)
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
    }

    return testing::AssertionFailure() << "no measurement without an xrun: all " << maxMeasurements
                                       << " measurements were flagged for one";
}
