/*
 * Gives each test a time limit from a watcher thread that the listener calls keep informed.
 * OnTestStart records the test's name, its thread and a start count under one lock; the watcher
 * samples that thread's context switches and the process's CPU time about once a second and
 * compares them with the stall and overall limits. A stopped test is reported, and then the
 * program either ends with code 1 or replaces itself through execv, with a filter of the tests not
 * yet started and an environment variable that names every test stopped so far. The next run reads
 * that variable once and removes it.
 */
#include "support/TestTimeLimit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// atoi gives 0 for text that is not a number, so an unset, empty, negative or non-numeric value
// all fall back: "abc" and "-5" both give fallbackMs.
int limitFromEnvironment (const char* variable, int fallbackMs)
{
    const auto* value = std::getenv (variable);
    const auto limit = value != nullptr ? std::atoi (value) : 0;
    return limit > 0 ? limit : fallbackMs;
}

std::string fullName (const testing::TestInfo& test)
{
    return std::string (test.test_suite_name()) + "." + test.name();
}

/** How often the thread has been switched in or out: it stays the same only while the
    thread sleeps without a break. */
long long timesSwitched (int thread)
{
    // Both the voluntary_ctxt_switches and nonvoluntary_ctxt_switches lines contain
    // "ctxt_switches:", so the sum counts both kinds; a thread whose status cannot be opened gives
    // 0.
    std::ifstream status ("/proc/self/task/" + std::to_string (thread) + "/status");
    long long switches = 0;

    for (std::string line; std::getline (status, line);)
        if (line.find ("ctxt_switches:") != std::string::npos)
            switches += std::atoll (line.substr (line.find (':') + 1).c_str());

    return switches;
}

std::chrono::nanoseconds processCpuTime()
{
    // Counts the CPU time of every thread of the process, the watcher's own included.
    timespec time {};
    ::clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &time);
    return std::chrono::seconds (time.tv_sec) + std::chrono::nanoseconds (time.tv_nsec);
}

/** Read once and taken out of the environment, so that no program a test starts (a copy
    of this one among them) takes the earlier runs' stopped tests for its own. */
const std::string& stoppedEarlier()
{
    // A function-local static is initialised once, even when several threads call this at the same
    // time; the constructor calls it first, so the variable is gone before any test can start a
    // program.
    static const std::string stopped = []
    {
        const auto* variable = std::getenv (TestTimeLimit::stoppedTestsVariable);
        std::string value = variable != nullptr ? variable : "";
        ::unsetenv (TestTimeLimit::stoppedTestsVariable);
        return value;
    }();

    return stopped;
}

/** The tests of this run that have not started yet, as a filter; empty when none is left. */
std::string filterOfTestsNotStarted (const std::set<std::string>& started)
{
    // Joined with ':' as --gtest_filter expects; the stopped test is in started, so it is left
    // out.
    std::string filter;
    const auto& unitTest = *testing::UnitTest::GetInstance();

    for (int i = 0; i < unitTest.total_test_suite_count(); ++i)
    {
        const auto& suite = *unitTest.GetTestSuite (i);

        for (int j = 0; j < suite.total_test_count(); ++j)
        {
            const auto& test = *suite.GetTestInfo (j);

            if (test.should_run() && started.count (fullName (test)) == 0)
                filter += (filter.empty() ? "" : ":") + fullName (test);
        }
    }

    return filter;
}

/** This program's arguments, without the test filter. */
std::vector<std::string> argumentsWithoutFilter()
{
    std::ifstream commandLine ("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;

    // cmdline separates the arguments with NUL bytes; rfind at 0 is a prefix test, so
    // "--gtest_filter=A.*" is dropped and the new filter becomes the only one.
    for (std::string argument; std::getline (commandLine, argument, '\0');)
        if (argument.rfind ("--gtest_filter", 0) != 0)
            arguments.push_back (argument);

    return arguments;
}
} // namespace

TestTimeLimit::TestTimeLimit()
    : stallLimitMs (limitFromEnvironment (stallLimitVariable, defaultStallLimitMs)),
      overallLimitMs (limitFromEnvironment (overallLimitVariable, defaultOverallLimitMs))
{
    stoppedEarlier();
    watcher = std::thread ([this]
                           { watch(); });
}

TestTimeLimit::~TestTimeLimit() { stopWatching(); }

void TestTimeLimit::OnTestStart (const testing::TestInfo& test)
{
    const std::lock_guard<std::mutex> guard (lock);
    runningTest = fullName (test);
    // The thread that gtest runs the test on, whose /proc status the watcher then reads.
    runningThread = (int) ::gettid();
    startedTests.insert (runningTest);
    // Lets the watcher tell a new test from the one it timed, even when the next test started
    // before it woke.
    ++testsStarted;
    changed.notify_all();
}

void TestTimeLimit::OnTestEnd (const testing::TestInfo&)
{
    const std::lock_guard<std::mutex> guard (lock);
    runningTest.clear();
    changed.notify_all();
}

void TestTimeLimit::OnTestProgramEnd (const testing::UnitTest&) { stopWatching(); }

void TestTimeLimit::failIfTestsWereStopped()
{
    const auto& stopped = stoppedEarlier();

    if (! stopped.empty())
        ADD_FAILURE() << "stopped at their time limit earlier in this run of the program: " << stopped;
}

void TestTimeLimit::stopWatching()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock, which the watcher holds whenever it tests the flag; the notify ends
        // its wait at once instead of after up to a second.
        watching = false;
        changed.notify_all();
    }

    if (watcher.joinable())
        watcher.join();
}

void TestTimeLimit::watch()
{
    // Held except while waiting, so the listener's calls wait only while the watcher samples.
    std::unique_lock<std::mutex> guard (lock);

    while (watching)
    {
        if (runningTest.empty())
        {
            changed.wait (guard);
            continue;
        }

        const auto test = testsStarted;
        const auto started = Clock::now();
        auto lastMoved = started;
        auto switches = timesSwitched (runningThread);
        auto cpuTime = processCpuTime();

        while (watching && ! runningTest.empty() && testsStarted == test)
        {
            changed.wait_for (guard, std::chrono::seconds (1));

            if (! watching || runningTest.empty() || testsStarted != test)
                break;

            const auto now = Clock::now();
            const auto nowSwitches = timesSwitched (runningThread);
            const auto nowCpuTime = processCpuTime();

            // The test's thread ran, or the process worked for at least a hundredth of the time.
            if (nowSwitches != switches || (nowCpuTime - cpuTime) * 100 >= now - lastMoved)
            {
                lastMoved = now;
                switches = nowSwitches;
                cpuTime = nowCpuTime;
            }

            if (now - lastMoved >= std::chrono::milliseconds (stallLimitMs))
                stopTheRunningTest ("nothing moved for " + std::to_string (stallLimitMs) + " ms");

            // Measured from the test's start, not from its last movement.
            if (now - started >= std::chrono::milliseconds (overallLimitMs))
                stopTheRunningTest ("still running after " + std::to_string (overallLimitMs) + " ms");
        }
    }
}

void TestTimeLimit::stopTheRunningTest (const std::string& reason)
{
    // Runs on the watcher thread with the lock held and never returns; stdout is flushed so
    // gtest's own lines come before the report.
    std::fflush (stdout);
    std::cerr << "[  STOPPED ] " << runningTest << ": " << reason << " (its time limit)" << std::endl;

    const auto& previous = stoppedEarlier();
    // Names add up across restarts: an earlier "A.x" and now "B.y" give "A.x, B.y".
    const auto stopped = previous.empty() ? runningTest : previous + ", " + runningTest;
    const auto remaining = filterOfTestsNotStarted (startedTests);

    if (remaining.empty())
    {
        std::cerr << "[  FAILED  ] stopped at their time limit: " << stopped << std::endl;
        // _Exit skips destructors and atexit handlers, so the blocked test thread is never joined,
        // and the streams are flushed here instead.
        std::fflush (nullptr);
        std::_Exit (1);
    }

    // The blocked thread cannot be freed in this process: the program starts again in its
    // place, with the tests that had not started, and knows which ones were stopped.
    std::cerr << "[  STOPPED ] running the tests that had not started in a fresh start of the program" << std::endl;
    ::setenv (stoppedTestsVariable, stopped.c_str(), 1);

    auto arguments = argumentsWithoutFilter();
    arguments.push_back ("--gtest_filter=" + remaining);
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);
    ::execv ("/proc/self/exe", argv.data());

    std::cerr << "[  FAILED  ] could not start the program again" << std::endl;
    std::_Exit (1);
}
