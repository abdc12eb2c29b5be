#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

/** Gives every test a time limit of its own, so that a test that blocks fails alone and the
    rest of its program still runs. A test is stopped when its thread has not run at all and
    the process has done next to nothing for the stall limit (it waits for something that
    never comes, as a read from a FIFO that nobody opens), or when it runs past the overall
    limit. The stopped test is named with its limit on the standard error; the program then
    starts again in place, in the same process, with the tests that had not yet started, and
    its run fails at the end, naming the stopped tests (see failIfTestsWereStopped). A busy
    machine never stops a test that moves: a thread that polls runs at every poll. */
class TestTimeLimit final : public testing::EmptyTestEventListener
{
public:
    /** Both limits may be set through the environment, for a test of the limits themselves. */
    static constexpr const char* stallLimitVariable = "TAMBERLO_TEST_STALL_LIMIT_MS";
    static constexpr const char* overallLimitVariable = "TAMBERLO_TEST_OVERALL_LIMIT_MS";

    /** Lists the tests stopped in the runs before this one, for the program's next run. */
    static constexpr const char* stoppedTestsVariable = "TAMBERLO_TESTS_STOPPED_AT_THEIR_LIMIT";

    /** Long enough for the longest wait of any test of a busy machine to show some movement;
        under CTest's own time-out, so that the test's name comes from here. */
    static constexpr int defaultStallLimitMs = 30000;
    static constexpr int defaultOverallLimitMs = 540000;

    TestTimeLimit();
    ~TestTimeLimit() override;

    void OnTestStart (const testing::TestInfo& test) override;
    void OnTestEnd (const testing::TestInfo& test) override;
    void OnTestProgramEnd (const testing::UnitTest&) override;

    /** Adds a failure when an earlier run of this program stopped a test at its limit. */
    static void failIfTestsWereStopped();

private:
    void watch();
    void stopWatching();
    [[noreturn]] void stopTheRunningTest (const std::string& reason);

    const int stallLimitMs;
    const int overallLimitMs;

    std::mutex lock;
    std::condition_variable changed;
    bool watching = true;
    std::string runningTest;
    int runningThread = 0;
    long long testsStarted = 0;
    std::set<std::string> startedTests;
    std::thread watcher;
};
