#include "app/QuitSignals.h"
#include "support/CpuStarvation.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace
{
/** What the quit and the last resort of one QuitSignals did. */
struct QuitOutcome
{
    std::atomic<bool> quitRequested { false };
    std::atomic<bool> quitCloses { false };
    std::atomic<bool> lastResortRan { false };
};

/** A message thread stuck in a call that never returns: it sleeps, without a look at the
    clock, until the last resort wakes it (or a long bound passes). */
class StuckCall final
{
public:
    void end()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            ended = true;
        }

        changed.notify_all();
    }

    testing::AssertionResult waitForTheEnd()
    {
        std::unique_lock<std::mutex> guard (lock);

        if (changed.wait_for (guard, std::chrono::milliseconds (TestEnvironment::defaultTimeoutMs), [this]
                              { return ended; }))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << "the last resort did not end the stuck call";
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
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
            StuckCall stuck;
            QuitSignals signals ([&]
                                 { outcome.quitRequested = true; },
                                 [&]
                                 {
                                     outcome.lastResortRan = true;
                                     stuck.end();
                                 },
                                 200);

            // This thread is the message thread, and it hangs in a call meanwhile.
            ASSERT_EQ (::raise (signalNumber), 0);
            ASSERT_TRUE (stuck.waitForTheEnd());
            EXPECT_TRUE (outcome.lastResortRan);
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

// A message thread that a busy machine holds back gets next to no processor time, as one
// stuck in a call does; but it waits for a processor, and the watchdog waits for it however
// long that takes.
TEST (QuitSignals, TheLastResortWaitsForAMessageThreadThatABusyMachineHoldsBack)
{
    QuitOutcome outcome;

    // A thread of its own stands for the message thread, as the starvation lasts its life.
    std::thread messageThread ([&]
                               {
                                   QuitSignals signals ([&]
                                                        { outcome.quitRequested = true; },
                                                        [&]
                                                        { outcome.lastResortRan = true; },
                                                        300);
                                   const CpuStarvation starvation;

                                   // Work that needs 15 ms of a processor takes a second or more here,
                                   // many times the bound, before the quit begins.
                                   if (::raise (SIGTERM) != 0)
                                       return;

                                   CpuStarvation::useProcessorTime (std::chrono::milliseconds (15));
                                   outcome.quitCloses = signals.beginQuit(); });
    messageThread.join();

    EXPECT_FALSE (outcome.lastResortRan);
    EXPECT_TRUE (outcome.quitCloses);
}

// A signal that was ignored when the program got it stays ignored (nohup ignores SIGHUP, a
// script's background job SIGINT), while the others quit as ever.
TEST (QuitSignals, ASignalIgnoredBeforeStaysIgnored)
{
    for (const auto ignoredSignal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE ("ignored signal " + juce::String (ignoredSignal));
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        struct sigaction before
        {
        };
        ASSERT_EQ (::sigaction (ignoredSignal, &ignore, &before), 0);

        {
            QuitOutcome outcome;
            const QuitSignals signals ([&]
                                       { outcome.quitRequested = true; },
                                       {},
                                       TestEnvironment::defaultTimeoutMs);

            for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
            {
                struct sigaction now
                {
                };
                ASSERT_EQ (::sigaction (signalNumber, nullptr, &now), 0);
                EXPECT_EQ (now.sa_handler == SIG_IGN, signalNumber == ignoredSignal) << "signal " << signalNumber;
            }

            // The ignored one goes nowhere; a handled one after it still quits.
            ASSERT_EQ (::raise (ignoredSignal), 0);
            const auto handled = ignoredSignal == SIGTERM ? SIGHUP : SIGTERM;
            ASSERT_EQ (::raise (handled), 0);
            EXPECT_TRUE (TestEnvironment::waitUntil ("the quit request of the handled signal", [&]
                                                     { return outcome.quitRequested.load(); }));
        }

        struct sigaction after
        {
        };
        ASSERT_EQ (::sigaction (ignoredSignal, &before, &after), 0);
        EXPECT_EQ (after.sa_handler, SIG_IGN);
    }
}
