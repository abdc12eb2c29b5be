#include "ResultsTestSupport.h"
#include "results/LogTableData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// The log reads its archive on a thread of its own and takes the rows in on the message
// thread. Until the test runs the message loop the rows cannot come in, so what a test does
// before that happens while the archive loads.
namespace
{
constexpr int numRows = 3;

/** What tells one file from another with the same path: a rewrite makes a new one. */
struct FileIdentity
{
    ino_t inode = 0;
    juce::String text;

    explicit FileIdentity (const juce::File& file) : text (file.loadFileAsString())
    {
        struct stat status
        {
        };

        if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
            inode = status.st_ino;
    }

    bool operator== (const FileIdentity& other) const { return inode == other.inode && text == other.text; }
};

class BackgroundLoad : public testing::Test
{
protected:
    void SetUp() override { writeLargeArchive (folder.archive(), numRows); }

    ScratchFolder folder;
};
} // namespace

TEST_F (BackgroundLoad, AClearWhileLoadingClearsTheLoadingRowsInTheTableAndTheArchive)
{
    {
        LogTableData data (folder.archive());
        ASSERT_FALSE (data.isLoaded());
        data.addResult (TestRecord (1000).notes ("before the clear"));
        data.clearRows();
        data.addResult (TestRecord (2000).notes ("after the clear"));

        ASSERT_TRUE (waitUntilLoaded (data));
        ASSERT_EQ (data.getNumRows(), 1);
        EXPECT_EQ (data.getRows()[0]->notes, "after the clear");
        ASSERT_TRUE (data.finishSaving());
    }

    const auto reloaded = loadLog (folder.archive());
    ASSERT_EQ (reloaded->getNumRows(), 1);
    EXPECT_EQ (reloaded->getRows()[0]->notes, "after the clear");
}

// The archive is large enough that its load cannot end in the moment between the log's
// making and the quit: the quit stops it at the next row, and the log says how far it got.
TEST (BackgroundLoadOfALargeArchive, WithoutAChangeAQuitStopsTheLoadAtTheNextRowAndLeavesTheArchiveAsItWas)
{
    constexpr int largeNumRows = 20000;
    const ScratchFolder folder;
    writeLargeArchive (folder.archive(), largeNumRows);
    const FileIdentity before (folder.archive());
    const LogCapture log;
    {
        LogTableData data (folder.archive());
        ASSERT_TRUE (data.finishSaving());
        EXPECT_FALSE (data.isLoaded()) << "the rows were read although nothing needs them";
        EXPECT_EQ (data.getNumRows(), 0);
    }

    EXPECT_TRUE (FileIdentity (folder.archive()) == before);
    const auto stopped = log.getLinesStartingWith ("Results archive's load stopped after ");
    ASSERT_EQ (stopped.size(), 1) << log.getLines().joinIntoString ("\n");
    EXPECT_LT (stopped[0].fromFirstOccurrenceOf ("after ", false, false).getIntValue(), largeNumRows) << stopped[0];
}

TEST_F (BackgroundLoad, AChangeWhileLoadingIsSavedWithEveryRowAtAQuit)
{
    {
        LogTableData data (folder.archive());
        data.sortRows (0, false);
        data.addResult (TestRecord (makeNumberedResult (numRows).dateTime.toMilliseconds()).notes ("measured while loading"));
        ASSERT_TRUE (data.finishSaving());
        EXPECT_TRUE (data.isLoaded());
    }

    const auto reloaded = loadLog (folder.archive());
    ASSERT_EQ (reloaded->getNumRows(), numRows + 1);
    EXPECT_EQ (reloaded->getRows()[0]->notes, "measured while loading");
    EXPECT_EQ (reloaded->getRows()[numRows]->latencySamples, 0);
}

TEST_F (BackgroundLoad, LoadingAloneWritesNothing)
{
    const FileIdentity before (folder.archive());
    {
        LogTableData data (folder.archive());
        ASSERT_TRUE (waitUntilLoaded (data));
        EXPECT_EQ (data.getNumRows(), numRows);
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
        ASSERT_TRUE (data.finishSaving());
    }

    EXPECT_TRUE (FileIdentity (folder.archive()) == before);
}
