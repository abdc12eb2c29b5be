#include "ResultsTestSupport.h"
#include "results/LogTableData.h"

#include <gtest/gtest.h>

// Years of results make an archive far larger than any bound a reader might once have had
// (64 MiB held about 71 000 rows): whatever the program writes, it reads back whole.
TEST (LargeArchive, TwoHundredThousandRowsLoadWholeTakeAResultMeasuredMeanwhileAndLoadWholeAgain)
{
    constexpr int numRows = 200000;
    ScratchFolder folder;
    writeLargeArchive (folder.archive(), numRows);
    EXPECT_GT (folder.archive().getSize(), juce::int64 { 64 } * 1024 * 1024);

    const auto measuredMeanwhile = TestRecord (makeNumberedResult (numRows).dateTime.toMilliseconds()).notes ("measured while loading");
    {
        LogTableData data (folder.archive());
        data.sortRows (0, false);
        data.addResult (measuredMeanwhile);

        // Reading 200 000 rows takes minutes in a sanitizer build on a busy machine.
        constexpr int loadTimeoutMs = 8 * 60 * 1000;
        ASSERT_TRUE (TestEnvironment::waitUntil (
            "the archive's rows", [&]
            { return data.isLoaded(); },
            loadTimeoutMs));
        ASSERT_EQ (data.getNumRows(), numRows + 1);
        EXPECT_EQ (data.getRows()[0]->notes, "measured while loading") << "newest first";
        EXPECT_EQ (data.getRows()[1]->latencySamples, numRows - 1);
        EXPECT_EQ (data.getRows()[numRows]->latencySamples, 0);
    }

    // The program ended and starts again.
    const LogTableData reloaded (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (reloaded));
    ASSERT_EQ (reloaded.getNumRows(), numRows + 1);
    EXPECT_EQ (reloaded.getRows()[0]->notes, "measured while loading");

    for (const auto number : { 0, 7, 99999, numRows - 1 })
    {
        SCOPED_TRACE (number);
        const auto& row = *reloaded.getRows()[numRows - number];
        const auto expected = makeNumberedResult (number);
        EXPECT_EQ (row.dateTime, expected.dateTime);
        EXPECT_EQ (row.latencySamples, number);
        EXPECT_EQ (row.notes, expected.notes);
        EXPECT_EQ (row.deviceName, expected.deviceName);
    }
}
