#include "app/TamberloApplication.h"
#include "core/AppInfo.h"
#include "results/ResultsTestSupport.h"
#include "support/AlertWindows.h"
#include "support/ApplicationProbe.h"
#include "support/TestEnvironment.h"
#include "support/TestRecord.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

namespace
{
/** The program with a result that its archive lacks, as every save of the archive fails. */
class QuitAfterAFailedSave : public testing::Test
{
protected:
    void SetUp() override
    {
        app->initialise ({});
        auto& resultsLog = probe.resultsLog();
        ASSERT_TRUE (waitUntilLoaded (resultsLog));
        archive = resultsLog.getArchiveFile();

        // A folder in the archive's place makes every save fail, whoever runs the test.
        ASSERT_TRUE (archive.deleteFile());
        ASSERT_TRUE (archive.createDirectory().wasOk());

        probe.mainComponent().getLogTab().addResult (TestRecord (1000).device ("loop").validMeasurement());
        ASSERT_TRUE (TestEnvironment::waitUntil ("the failed save", [&]
                                                 { return resultsLog.lacksChanges(); }));
    }

    std::unique_ptr<TamberloApplication> app = std::make_unique<TamberloApplication>();
    const ApplicationProbe<TamberloApplication> probe { *app };
    juce::File archive;
};
} // namespace

// The archive lacks this run's last result when its save failed: the quit says so, names
// the measurements log that holds the results, and ends with a code of its own.
TEST_F (QuitAfterAFailedSave, EndsWithItsOwnCodeAndSaysWhereTheResultsAre)
{
    const auto measurementsLog = probe.measurementsLog().getLogFile();
    const auto debugLog = probe.debugLog().getLogFile();
    AlertWindows::closeAll();
    app->shutdown();

    EXPECT_EQ (app->getApplicationReturnValue(), 7);
    const auto text = debugLog.loadFileAsString();
    EXPECT_TRUE (text.contains ("Results archive lacks this run's last changes, as its save failed (exit code 7); this run's results are in the measurements log \""
                                + measurementsLog.getFullPathName() + "\""))
        << text;
    EXPECT_TRUE (measurementsLog.loadFileAsString().contains ("\"loop\""));
    app = nullptr;
}

// A quit whose saves all worked ends with the ordinary code and says nothing of the kind.
TEST_F (QuitAfterAFailedSave, ASaveThatWorksAgainEndsOrdinarily)
{
    // The cause goes before the quit, which tries the save once more.
    ASSERT_TRUE (archive.deleteRecursively());
    const auto debugLog = probe.debugLog().getLogFile();
    AlertWindows::closeAll();
    app->shutdown();

    EXPECT_EQ (app->getApplicationReturnValue(), 0);
    EXPECT_FALSE (debugLog.loadFileAsString().contains ("Results archive lacks")) << debugLog.loadFileAsString();
    EXPECT_TRUE (archive.loadFileAsString().contains ("deviceName=\"loop\""));
    app = nullptr;
}
