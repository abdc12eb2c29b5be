/*
 * Tests the harness's stall limit. It reruns this same program as a child, with the disabled
 * examples below enabled and the stall limit set to 1500 ms in the environment. One example blocks
 * for good opening a FIFO for reading, one waits past the limit through TestEnvironment's waits,
 * and one passes. The child must stop only the blocked test, report the others as OK, list the
 * stopped test in its summary, and exit with 1.
 */
#include "support/TestTimeLimit.h"
#include "support/ChildProcesses.h"
#include "support/TestEnvironment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// These run only in the program that the tests below start.

TEST (TimeLimitExample, DISABLED_BlocksOnAFifo)
{
    const auto fifo = TestEnvironment::getHome().getChildFile ("fifo").getFullPathName();
    ASSERT_EQ (::mkfifo (fifo.toRawUTF8(), 0600), 0);

    // No one opens it for writing: the open never returns.
    const auto file = ::open (fifo.toRawUTF8(), O_RDONLY);
    ::close (file);
    // Reached only if the open ever returned.
    FAIL() << "opened a FIFO that no one writes to";
}

TEST (TimeLimitExample, DISABLED_PollsPastTheStallLimit)
{
    const auto end = juce::Time::getMillisecondCounter() + 4000;
    // Gives up after 2000 ms, short of the 4000 ms end; the second wait then runs to the end. The
    // run expects this test OK, so these waits, though longer than 1500 ms, must not count as a
    // stall.
    EXPECT_FALSE (TestEnvironment::waitWithoutMessages (
        "the end of the polling", [end]
        { return juce::Time::getMillisecondCounter() >= end; },
        2000));
    EXPECT_TRUE (TestEnvironment::waitWithoutMessages ("the end of the polling", [end]
                                                       { return juce::Time::getMillisecondCounter() >= end; }));
}

// Shows that tests after the stopped one still run and report OK.
TEST (TimeLimitExample, DISABLED_Passes) { SUCCEED(); }

namespace
{
// name names the instance, filter goes to the child's --gtest_filter, and each of expectedLines
// must appear in the child's output.
struct ExampleRun
{
    const char* name;
    const char* filter;
    std::vector<const char*> expectedLines;
};

void PrintTo (const ExampleRun& run, std::ostream* stream) { *stream << run.name; }

class TimeLimit : public testing::TestWithParam<ExampleRun>
{
};
} // namespace

TEST_P (TimeLimit, StopsOnlyTheBlockedTestAndFailsTheRun)
{
    const auto output = TestEnvironment::getHome().getChildFile ("output.txt");
    ::setenv (TestTimeLimit::stallLimitVariable, "1500", 1);
    const auto pid = ChildProcesses::start ({ juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                              "--gtest_also_run_disabled_tests",
                                              juce::String ("--gtest_filter=") + GetParam().filter },
                                            output,
                                            output);
    ::unsetenv (TestTimeLimit::stallLimitVariable);

    // 1 means the child failed its run because a test was stopped.
    EXPECT_EQ (ChildProcesses::waitForExit (pid, TestEnvironment::defaultTimeoutMs), 1);

    const auto printed = output.loadFileAsString();
    for (const auto* line : GetParam().expectedLines)
        EXPECT_TRUE (printed.contains (line)) << "no \"" << line << "\" in:\n"
                                              << printed;
}

// The summary differs between the runs: with others it tells of tests stopped earlier in this run,
// and alone the stopped test is reported as FAILED.
INSTANTIATE_TEST_SUITE_P (
    Runs,
    TimeLimit,
    testing::Values (
        ExampleRun { "TheBlockedTestAmongOthers",
                     "TimeLimitExample.*",
                     { "[  STOPPED ] TimeLimitExample.DISABLED_BlocksOnAFifo: nothing moved for 1500 ms",
                       "[       OK ] TimeLimitExample.DISABLED_PollsPastTheStallLimit",
                       "[       OK ] TimeLimitExample.DISABLED_Passes",
                       "stopped at their time limit earlier in this run of the program: TimeLimitExample.DISABLED_BlocksOnAFifo" } },
        ExampleRun { "TheBlockedTestAlone",
                     "TimeLimitExample.DISABLED_BlocksOnAFifo",
                     { "[  STOPPED ] TimeLimitExample.DISABLED_BlocksOnAFifo: nothing moved for 1500 ms",
                       "[  FAILED  ] stopped at their time limit: TimeLimitExample.DISABLED_BlocksOnAFifo" } }),
    [] (const testing::TestParamInfo<ExampleRun>& run)
    { return run.param.name; });
