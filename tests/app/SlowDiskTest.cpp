#include "results/ResultsTestSupport.h"
#include "support/AppProcess.h"
#include "support/TestEnvironment.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ostream>

// The archive's bytes go to a disk slower than the program can render them: a USB stick, a
// network home, or one that no longer answers at all (see support/preload).
namespace
{
/** A disk as the preloaded library makes it (see support/preload): the setting of its rate
    of writes or flushes, and the rows of the archive that the program starts with. */
struct DiskCase
{
    const char* name;
    juce::String rateSetting;
    int numRows;
};

void PrintTo (const DiskCase& disk, std::ostream* out) { *out << disk.name; }

const juce::String writeRate { "TAMBERLO_ARCHIVE_BYTES_PER_SECOND=" };
const juce::String flushRate { "TAMBERLO_ARCHIVE_FLUSH_BYTES_PER_SECOND=" };

/** About 7.5 MB, which a disk writing 512 kB a second takes 15 s to hold: longer than the
    10 s without progress after which a quit gives a save up. */
constexpr int numRows = 8000;
/** About 18.7 MB, which reach the page cache at once and which a disk flushing 0.7 MB a
    second takes 27 s to make durable. */
constexpr int numRowsToFlush = 20000;

constexpr int slowTimeoutMs = 180000;
// The middle of "Measure RTL": the main tab lies below the 112 pixels of the header.
const juce::Point<int> measureButtonPoint { 133, 112 + 368 };

juce::StringArray nonEmptyLines (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

/** Starts the program on the disk of the case, measures once so that the archive must be
    saved again, and quits while that save is still being written. */
class SlowDisk : public testing::TestWithParam<DiskCase>
{
protected:
    void SetUp() override { writeLargeArchive (archive, GetParam().numRows); }

    testing::AssertionResult measureAndQuit()
    {
        juce::StringArray command { "env",
                                    "DISPLAY=" + screen.getDisplayName(),
                                    "LD_PRELOAD=" TAMBERLO_SLOW_ARCHIVE_WRITES_PATH,
                                    GetParam().rateSetting };

        // A sanitizer's runtime must otherwise come first of all libraries.
        if (const auto* options = std::getenv ("ASAN_OPTIONS"); options != nullptr)
            command.add ("ASAN_OPTIONS=" + juce::String (options) + ":verify_asan_link_order=0");
        else
            command.add ("ASAN_OPTIONS=verify_asan_link_order=0");

        if (! app.start (command))
            return testing::AssertionFailure() << "the program did not start";

        if (auto started = app.waitForLogLine ("Results archive loaded", slowTimeoutMs); ! started)
            return started << app.getOutput();

        if (auto audio = app.waitForLogLine ("RTL: Audio Device about to start or restart", slowTimeoutMs); ! audio)
            return audio << app.getOutput();

        const auto linesBefore = nonEmptyLines (measurementsLog).size();
        const auto window = screen.findWindow ("Tamberlo");
        screen.click (window, measureButtonPoint);

        if (auto measured = TestEnvironment::waitUntil (
                "the result in the measurements log", [&]
                { return ! app.isRunning() || nonEmptyLines (measurementsLog).size() > linesBefore; },
                slowTimeoutMs);
            ! measured)
            return measured;

        app.sendSignal (SIGTERM);
        return testing::AssertionSuccess();
    }

    VirtualScreen screen { 1280, 1024, false };
    AppProcess app { TestEnvironment::getHome().getChildFile ("slow-disk") };
    juce::File archive = app.getDataFolder().getChildFile ("Log table data archive.xml");
    juce::File measurementsLog = app.getDataFolder().getChildFile ("Tamberlo measurements log.txt");
};

std::string caseName (const testing::TestParamInfo<DiskCase>& info) { return info.param.name; }

/** A disk that moves, however slowly: its bytes take long to be written, or reach the page
    cache at once and take long to reach the disk. */
class MovingDisk : public SlowDisk
{
};
/** A disk that no longer answers: its writes, or its flushes, never end. */
class StuckDisk : public SlowDisk
{
};
} // namespace

TEST_P (MovingDisk, ASaveThatMovesSlowlyIsWaitedForAndWrittenWhole)
{
    ASSERT_TRUE (screen.getDisplayName().isNotEmpty()) << "no X server: " << screen.getStartProblem();
    ASSERT_TRUE (measureAndQuit());

    ASSERT_EQ (app.waitForExit (slowTimeoutMs), 0) << app.getOutput() << app.getDebugLog().loadFileAsString();
    EXPECT_TRUE (app.findProblemReports().isEmpty()) << app.getOutput();

    const auto restarted = loadLog (archive);
    EXPECT_EQ (restarted->getNumRows(), GetParam().numRows + 1);
}

INSTANTIATE_TEST_SUITE_P (SlowDisk,
                          MovingDisk,
                          testing::Values (DiskCase { "SlowWrites", writeRate + juce::String (512 * 1024), numRows },
                                           DiskCase { "SlowFlushes", flushRate + juce::String (700 * 1000), numRowsToFlush }),
                          caseName);

TEST_P (StuckDisk, ASaveThatNoLongerMovesIsGivenUpAndTheOldArchiveStaysWhole)
{
    ASSERT_TRUE (screen.getDisplayName().isNotEmpty()) << "no X server: " << screen.getStartProblem();
    const auto before = archive.loadFileAsString();
    ASSERT_TRUE (measureAndQuit());

    EXPECT_EQ (app.waitForExit (slowTimeoutMs), 5) << app.getOutput();
    EXPECT_TRUE (app.getDebugLog().loadFileAsString().contains ("its save made no progress for 10 s"));
    EXPECT_TRUE (archive.loadFileAsString() == before) << "the old archive is whole";
}

INSTANTIATE_TEST_SUITE_P (SlowDisk,
                          StuckDisk,
                          testing::Values (DiskCase { "WritesHang", writeRate + "0", numRows },
                                           DiskCase { "FlushesHang", flushRate + "0", numRows }),
                          caseName);
