#include "results/ResultsTestSupport.h"
#include "support/AppProcess.h"
#include "support/TestEnvironment.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

namespace
{
constexpr int numRows = 100000;
/** A start that reads a large archive in a Debug or sanitizer build on a busy machine. */
constexpr int slowTimeoutMs = 180000;
// The middle of "Measure RTL": the main tab lies below the 112 pixels of the header.
const juce::Point<int> measureButtonPoint { 133, 112 + 368 };
const juce::String audioStartedLine { "RTL: Audio Device about to start or restart" };
const juce::String archiveLoadedLine { "Results archive loaded" };

enum class QuitBy
{
    terminateSignal,
    interruptSignal,
    closeButton,
    connectionKilled,
    displayGone
};

/** A lost display ends the program with a code of its own (app/ProgramEnd.h). */
int exitCodeAfter (QuitBy quit)
{
    return quit == QuitBy::connectionKilled || quit == QuitBy::displayGone ? 6 : 0;
}

/** Keeps every core of the machine busy while it lives. */
class BusyCores final
{
public:
    BusyCores()
    {
        for (unsigned core = 0; core < std::max (1u, std::thread::hardware_concurrency()); ++core)
            threads.emplace_back ([this]
                                  {
                                      while (! done)
                                          spins.fetch_add (1, std::memory_order_relaxed); });
    }

    ~BusyCores()
    {
        done = true;

        for (auto& thread : threads)
            thread.join();
    }

private:
    std::atomic<bool> done { false };
    std::atomic<juce::uint64> spins { 0 };
    std::vector<std::thread> threads;
};

juce::StringArray nonEmptyLines (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

class QuitRightAfterAResult : public testing::TestWithParam<QuitBy>
{
};
} // namespace

// A quit that comes while the archive of a long history is being saved waits for the save,
// on a machine whose every core is busy too; so does the end after a lost display, which
// also writes the window's state and the debug log's closing lines.
TEST_P (QuitRightAfterAResult, KeepsTheResultInTheArchiveAndTheMeasurementsLog)
{
    VirtualScreen screen (1280, 1024, false);
    ASSERT_TRUE (screen.getDisplayName().isNotEmpty()) << "no X server: " << screen.getStartProblem();

    const auto home = TestEnvironment::getHome().getChildFile ("quit-after-result");
    AppProcess app (home);
    const auto archive = app.getDataFolder().getChildFile ("Log table data archive.xml");
    const auto measurementsLog = app.getDataFolder().getChildFile ("Tamberlo measurements log.txt");
    writeLargeArchive (archive, numRows);

    ASSERT_TRUE (app.start ({ "env", "DISPLAY=" + screen.getDisplayName() }));
    const auto window = [&]
    { return screen.findWindow ("Tamberlo"); };

    ASSERT_TRUE (app.waitForLogLine (audioStartedLine, slowTimeoutMs));
    ASSERT_TRUE (app.waitForLogLine (archiveLoadedLine, slowTimeoutMs)) << app.getOutput();
    ASSERT_TRUE (app.isRunning()) << app.getOutput();

    const auto linesBefore = nonEmptyLines (measurementsLog).size();
    screen.click (window(), measureButtonPoint);
    ASSERT_TRUE (TestEnvironment::waitUntil (
        "the result in the measurements log", [&]
        { return ! app.isRunning() || nonEmptyLines (measurementsLog).size() > linesBefore; },
        slowTimeoutMs));
    ASSERT_TRUE (app.isRunning()) << app.getOutput();

    {
        const BusyCores busy;

        switch (GetParam())
        {
            case QuitBy::terminateSignal:
                app.sendSignal (SIGTERM);
                break;
            case QuitBy::interruptSignal:
                app.sendSignal (SIGINT);
                break;
            case QuitBy::closeButton:
                screen.askToClose (window());
                break;
            case QuitBy::connectionKilled:
                screen.killClientOf (window());
                break;
            case QuitBy::displayGone:
                screen.endServer();
                break;
        }

        ASSERT_EQ (app.waitForExit (slowTimeoutMs), exitCodeAfter (GetParam())) << app.getOutput();
    }

    EXPECT_TRUE (app.findProblemReports().isEmpty()) << app.getOutput();
    const auto logLines = nonEmptyLines (app.getDebugLog());
    ASSERT_GE (logLines.size(), 2);
    EXPECT_EQ (logLines[logLines.size() - 2], "Shutting down app");
    EXPECT_EQ (logLines[logLines.size() - 1], juce::String::repeatedString ("*", 58));
    EXPECT_TRUE (app.getSettingsFile().loadFileAsString().contains ("WindowWidth"));

    if (exitCodeAfter (GetParam()) != 0)
    {
        EXPECT_EQ (logLines[logLines.size() - 3],
                   "Program ends without a full shutdown (exit code 6): the connection to the display was lost; skipped: the window's close, "
                   "which needs the display");
    }

    // After a restart: the result is the newest row of the archive, behind all the others,
    // and the last line of the measurements log.
    const auto resultLine = nonEmptyLines (measurementsLog)[linesBefore];
    const LogTableData restarted (archive);
    ASSERT_TRUE (waitUntilLoaded (restarted));
    ASSERT_EQ (restarted.getNumRows(), numRows + 1);
    EXPECT_EQ (restarted.getCsvRow (*restarted.getRows()[0]), resultLine);
    EXPECT_EQ (restarted.getRows()[1]->latencySamples, numRows - 1);
    EXPECT_EQ (nonEmptyLines (measurementsLog).size(), linesBefore + 1);
}

INSTANTIATE_TEST_SUITE_P (Application,
                          QuitRightAfterAResult,
                          testing::Values (QuitBy::terminateSignal, QuitBy::interruptSignal, QuitBy::closeButton, QuitBy::connectionKilled, QuitBy::displayGone),
                          [] (const testing::TestParamInfo<QuitBy>& param)
                          {
                              switch (param.param)
                              {
                                  case QuitBy::terminateSignal:
                                      return "Terminate";
                                  case QuitBy::interruptSignal:
                                      return "Interrupt";
                                  case QuitBy::closeButton:
                                      return "CloseButton";
                                  case QuitBy::connectionKilled:
                                      return "ConnectionKilled";
                                  case QuitBy::displayGone:
                                      return "DisplayGone";
                              }

                              return "";
                          });
