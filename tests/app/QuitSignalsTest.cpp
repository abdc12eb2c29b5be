#include "app/QuitSignals.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace
{
/** What the quit and the last resort of one QuitSignals did. */
struct QuitOutcome
{
    std::atomic<bool> quitRequested { false };
    std::atomic<bool> quitCloses { false };
    std::atomic<bool> lastResortRan { false };
};
} // namespace

// A signal's quit that the message thread begins in time keeps the last resort away for
// good; one that it never begins (the thread hangs in a driver) meets the last resort; one
// that it begins late, after work that kept it running, is waited for.
TEST (QuitSignals, TheLastResortRunsOnlyWhenTheMessageThreadNeverBeginsTheQuit)
{
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE ("signal " + juce::String (signalNumber));

        {
            QuitOutcome outcome;
            std::unique_ptr<QuitSignals> signals;
            signals = std::make_unique<QuitSignals> (
                [&]
                {
                    outcome.quitRequested = true;
                    outcome.quitCloses = signals->beginQuit();
                },
                [&]
                { outcome.lastResortRan = true; },
                TestEnvironment::defaultTimeoutMs);

            ASSERT_EQ (::raise (signalNumber), 0);
            ASSERT_TRUE (TestEnvironment::waitUntil ("the quit request on the message thread", [&]
                                                     { return outcome.quitRequested.load(); }));
            EXPECT_TRUE (outcome.quitCloses);
            signals = nullptr;
            EXPECT_FALSE (outcome.lastResortRan);
        }

        {
            QuitOutcome outcome;
            QuitSignals signals ([&]
                                 { outcome.quitRequested = true; },
                                 [&]
                                 { outcome.lastResortRan = true; },
                                 200);

            // This thread is the message thread, and it runs no message meanwhile.
            ASSERT_EQ (::raise (signalNumber), 0);
            ASSERT_TRUE (TestEnvironment::waitWithoutMessages ("the last resort", [&]
                                                               { return outcome.lastResortRan.load(); }));
            EXPECT_FALSE (signals.beginQuit());
            EXPECT_FALSE (outcome.quitRequested);
        }

        {
            QuitOutcome outcome;
            QuitSignals signals ([&]
                                 { outcome.quitRequested = true; },
                                 [&]
                                 { outcome.lastResortRan = true; },
                                 500);

            // This thread, the message thread, is busy with work that ends (sorting and
            // saving a long log, say) for four times the time-out before it begins the quit.
            ASSERT_EQ (::raise (signalNumber), 0);
            const auto busyUntil = juce::Time::getMillisecondCounterHiRes() + 2000.0;
            juce::uint64 steps = 0;

            while (juce::Time::getMillisecondCounterHiRes() < busyUntil)
                ++steps;

            EXPECT_GT (steps, 0u);
            EXPECT_FALSE (outcome.lastResortRan);
            EXPECT_TRUE (signals.beginQuit());
        }
    }
}
