#include "support/AppProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace
{
constexpr int exitTimeoutMs = 20000;

/** The signal masks that /proc shows for the process's main thread. */
struct SignalMasks
{
    juce::uint64 blocked = 0;
    juce::uint64 caught = 0;
    juce::uint64 ignored = 0;
};

constexpr juce::uint64 maskOf (int signalNumber) { return (juce::uint64) 1 << (signalNumber - 1); }

std::optional<SignalMasks> readSignalMasks (pid_t pid)
{
    const juce::File status ("/proc/" + juce::String (pid) + "/status");
    juce::StringArray lines;
    lines.addLines (status.loadFileAsString());
    SignalMasks masks;
    int found = 0;

    for (const auto& line : lines)
    {
        if (line.startsWith ("SigBlk:"))
            masks.blocked = (juce::uint64) line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();
        else if (line.startsWith ("SigCgt:"))
            masks.caught = (juce::uint64) line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();
        else if (line.startsWith ("SigIgn:"))
            masks.ignored = (juce::uint64) line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();
        else
            continue;

        ++found;
    }

    return found == 3 ? std::optional<SignalMasks> (masks) : std::nullopt;
}

/** True once the process runs the program (not the command that starts it) and holds back
    or handles SIGINT: the first sign of its own code, which JUCE gives before the program's
    handlers are in. */
bool runsItsOwnCode (pid_t pid)
{
    const juce::File comm ("/proc/" + juce::String (pid) + "/comm");

    if (comm.loadFileAsString().trimEnd() != "Tamberlo")
        return false;

    const auto masks = readSignalMasks (pid);
    return masks.has_value() && ((masks->blocked | masks->caught) & maskOf (SIGINT)) != 0;
}
} // namespace

// A signal that comes while the program starts, before its own handlers are in, ends it in
// order with the ordinary code, as a signal does later; it never ends it by the signal's
// default action. Each start takes the signal at a different moment of the start-up.
TEST (StartUpSignal, EndsTheProgramWithTheOrdinaryCodeAtAnyMomentOfTheStart)
{
    for (int round = 0; round < 2; ++round)
    {
        for (const auto signalNumber : { SIGTERM, SIGHUP, SIGINT })
        {
            for (const auto delayMs : { 0, 1, 5, 20, 100, 400 })
            {
                SCOPED_TRACE ("signal " + juce::String (signalNumber) + " " + juce::String (delayMs) + " ms into the start, round "
                              + juce::String (round));
                const auto home = TestEnvironment::getHome().getChildFile ("early-signal");
                home.deleteRecursively();
                AppProcess app (home);
                ASSERT_TRUE (app.start());
                ASSERT_TRUE (TestEnvironment::waitWithoutMessages ("the program's own code to run", [&]
                                                                   { return runsItsOwnCode (app.getProcessId()); }));

                juce::Thread::sleep (delayMs);
                app.sendSignal (signalNumber);
                EXPECT_EQ (app.waitForExit (exitTimeoutMs), 0) << app.getOutput();
                EXPECT_TRUE (app.findProblemReports().isEmpty()) << app.getOutput();
            }
        }
    }
}

// Started under nohup, which ignores SIGHUP, the program leaves it ignored: a hang-up goes
// nowhere, and SIGTERM still ends the program in order.
TEST (StartUpSignal, ASignalIgnoredAtStartStaysIgnored)
{
    AppProcess app (TestEnvironment::getHome().getChildFile ("nohup"));
    ASSERT_TRUE (app.start ({ "nohup" }));
    std::optional<SignalMasks> masks;
    ASSERT_TRUE (TestEnvironment::waitWithoutMessages ("the program's own handler of SIGTERM", [&]
                                                       {
                                                           masks = readSignalMasks (app.getProcessId());
                                                           return runsItsOwnCode (app.getProcessId()) && masks.has_value()
                                                                  && (masks->caught & maskOf (SIGTERM)) != 0; }));
    EXPECT_EQ (masks->caught & maskOf (SIGHUP), 0u);
    EXPECT_NE (masks->ignored & maskOf (SIGHUP), 0u);

    // An ignored signal is dropped as it is sent.
    app.sendSignal (SIGHUP);
    EXPECT_TRUE (app.isRunning());
    app.sendSignal (SIGTERM);
    EXPECT_EQ (app.waitForExit (exitTimeoutMs), 0) << app.getOutput();
    EXPECT_TRUE (app.getDebugLog().loadFileAsString().contains ("Shutting down app"));
}
