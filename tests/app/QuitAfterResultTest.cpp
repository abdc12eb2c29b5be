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
/** A history long enough that its save is still being written when the quit comes, even
    on a quick machine; shown once for each way the program ends its run. */
constexpr int longHistory = 100000;
/** Enough rows to show that the result goes behind them, for the ways of quitting that
    reach the same end as one shown with a long history. */
constexpr int shortHistory = 100;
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

struct QuitCase
{
    QuitBy quit;
    int numRows;
};

class QuitRightAfterAResult : public testing::TestWithParam<QuitCase>
{
};
} // namespace

// A quit that comes while the archive of a long history is being saved waits for the save,
// on a machine whose every core is busy too; so does the end after a lost display, which
// also writes the window's state and the debug log's closing lines. The program's two ends
// (the ordinary one and the one without the display) each meet a long history once.
TEST_P (QuitRightAfterAResult, KeepsTheResultInTheArchiveAndTheMeasurementsLog)
{
    const auto quit = GetParam().quit;
    const auto numRows = GetParam().numRows;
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

        switch (quit)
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

        ASSERT_EQ (app.waitForExit (slowTimeoutMs), exitCodeAfter (quit)) << app.getOutput();
    }

    EXPECT_TRUE (app.findProblemReports().isEmpty()) << app.getOutput();
    const auto logLines = nonEmptyLines (app.getDebugLog());
    ASSERT_GE (logLines.size(), 2);
    EXPECT_EQ (logLines[logLines.size() - 2], "Shutting down app");
    EXPECT_EQ (logLines[logLines.size() - 1], juce::String::repeatedString ("*", 58));
    EXPECT_TRUE (app.getSettingsFile().loadFileAsString().contains ("WindowWidth"));

    if (exitCodeAfter (quit) != 0)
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
                          testing::Values (QuitCase { QuitBy::terminateSignal, longHistory },
                                           QuitCase { QuitBy::interruptSignal, shortHistory },
                                           QuitCase { QuitBy::closeButton, shortHistory },
                                           QuitCase { QuitBy::connectionKilled, shortHistory },
                                           QuitCase { QuitBy::displayGone, longHistory }),
                          [] (const testing::TestParamInfo<QuitCase>& param)
                          {
                              switch (param.param.quit)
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
