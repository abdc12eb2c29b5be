#include "tests/jack/CleanMeasurement.h"

#include "support/TestEnvironment.h"
#include "tests/jack/JackServer.h"

namespace
{
constexpr auto programClientName = "Tamberlo";
} // namespace

testing::AssertionResult measureUntilNoXrun (const JackServer& server,
                                             const std::function<std::optional<RtlResult>()>& measureOnce,
                                             RtlResult& result)
{
    // A machine loaded by several builds at once can keep the server late for many
    // measurements in a row; it is given the common bound of every wait to calm down.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) TestEnvironment::defaultTimeoutMs;

    auto measurementsWithTheProgramLate = 0;

    for (int numFlagged = 0;; ++numFlagged)
    {
        const auto lateBefore = server.lateCyclesOf (programClientName);
        const auto anyoneLateBefore = server.lateCyclesOfAnyone();
        const auto measured = measureOnce();
        const auto lateDuring = server.lateCyclesOf (programClientName) - lateBefore;
        // A machine that holds up the real-time server's own cycles, or another client's,
        // holds up the program's too; a client late before it makes it late as well.
        const auto othersOnTime = server.lateCyclesOfAnyone() - anyoneLateBefore == lateDuring;

        if (! measured.has_value())
            return testing::AssertionFailure() << "measurement " << numFlagged + 1 << " gave no result, after "
                                               << numFlagged << " flagged for an xrun";

        // A busy machine was seen to make the program miss a cycle in its first measurement
        // now and then, and the real-time server's own cycles or another client's too.
        if (server.runsInRealTime() && othersOnTime && lateDuring > 0 && ++measurementsWithTheProgramLate > 1)
            return testing::AssertionFailure() << "the real-time server found the program's audio callback unfinished in "
                                               << measurementsWithTheProgramLate << " measurements, the last at "
                                               << lateDuring << " cycles of measurement " << numFlagged + 1;

        if (! measured->xRunOccurred)
        {
            result = *measured;
            return testing::AssertionSuccess();
        }

        if (juce::Time::getMillisecondCounter() >= giveUpAt)
            return testing::AssertionFailure() << "no measurement without an xrun in " << TestEnvironment::defaultTimeoutMs / 1000
                                               << " s: all " << numFlagged + 1 << " measurements were flagged for one ("
                                               << server.lateCyclesOfAnyone() << " late cycles of the server or its clients, "
                                               << (server.runsInRealTime() ? "with" : "without") << " real-time scheduling)";
    }
}
