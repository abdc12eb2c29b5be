/*
 * Drives the results tab and its model through failed archive saves, failed exports and an
 * unwritable measurements log, and checks what the user is shown and what is logged. Each test
 * builds a ProgramRun, puts a fault in place with SaveFault or a LogFaultCase, adds results, then
 * waits for alert boxes found through AlertWindows and reads failure lines caught by LogCapture.
 * Removing the cause and leaving the run's scope lets the model write what it holds. A fresh model
 * then reads the archive back through latenciesIn. TearDown closes every open box so the next test
 * starts with none.
 */
#include "core/AppInfo.h"
#include "core/DesktopOpener.h"
#include "results/ResultsTestSupport.h"
#include "support/AlertWindows.h"
#include "support/LogCapture.h"
#include "support/SaveFaults.h"
#include "support/TestEnvironment.h"
#include "support/TestRecord.h"
#include "ui/LogTab.h"

#include <gtest/gtest.h>

namespace
{
// Exact box title and log-line prefix of a failed archive save; the measurements-log test also
// uses the title to prove that its fault raises no such box.
const juce::String saveFailureTitle { "Results could not be saved" };
const juce::String saveFailureLogLine { "Results archive could not be saved" };

// Counts open boxes whose title matches exactly; tests expect 1 after two failures to show that a
// repeated failure is told once.
int countBoxes (const juce::String& title)
{
    int count = 0;

    for (const auto& box : AlertWindows::findOpen())
        if (box.title == title)
            ++count;

    return count;
}

// Gives the message of the first matching box, or an empty string when none is open, so a missing
// box fails a contains check instead of crashing.
juce::String messageOfBox (const juce::String& title)
{
    for (const auto& box : AlertWindows::findOpen())
        if (box.title == title)
            return box.message;

    return {};
}

// Polls through TestEnvironment::waitUntil rather than checking once, so a box that opens after
// the triggering call returns still counts; returns false if the wait gives up.
bool waitForBox (const juce::String& title)
{
    return TestEnvironment::waitUntil ("the box \"" + title + "\"", [&]
                                       { return countBoxes (title) > 0; });
}

// Reads the archive with a second, independent model, as a restarted program would, and sorts the
// latencies ascending so the comparison ignores saved row order: rows saved as 300, 100, 200 give
// {100, 200, 300}.
juce::Array<int> latenciesIn (const juce::File& archive)
{
    const LogTableData data (archive);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only return from void functions;
    // after a timeout, whatever rows were read are still returned.
    EXPECT_TRUE (waitUntilLoaded (data));
    juce::Array<int> latencies;

    for (const auto& row : data.getRows())
        latencies.add (row->latencySamples);

    latencies.sort();
    return latencies;
}

// True when any one of the parts occurs in the text; expectedReasons may list several wordings for
// one fault, and an empty list gives false.
bool containsAny (const juce::String& text, const juce::StringArray& parts)
{
    for (const auto& part : parts)
        if (text.contains (part))
            return true;

    return false;
}

/** Waits until the archive holds the first row that the test added; the table itself
    saves nothing until the user changes its layout. */
bool waitForFirstSave (LogTableData& model)
{
    // Each poll calls finishSaving and then rereads the file, so the wait ends only when
    // finishSaving returns true and the row element is actually in the archive text.
    return TestEnvironment::waitUntil ("the first row in the archive", [&]
                                       { return model.finishSaving() && model.getArchiveFile().loadFileAsString().contains ("<ROW "); });
}

/** The results model and the tab that shows it, as one run of the program has them: the
    tab goes first, then the model. */
struct ProgramRun
{
    // Members are built in declaration order: model, then log, then a tab holding references to
    // both. Destruction runs in reverse, so the tab is gone before the log and model it refers to.
    explicit ProgramRun (const juce::File& archive) : model (archive) {}

    LogTableData model;
    // The tab keeps a reference to this logger, so the unique_ptr must be declared before the tab
    // to outlive it.
    const std::unique_ptr<ClearableFileLogger> measurementsLog = openMeasurementsLog();
    LogTab tab { model, *measurementsLog, nullptr };
};

class SaveFailureTest : public testing::Test
{
protected:
    // Closing here keeps a box left by a failed or skipped test from raising countBoxes in the
    // next test.
    void TearDown() override { AlertWindows::closeAll(); }
};

class SaveFailureCause : public SaveFailureTest, public testing::WithParamInterface<SaveFault::Kind>
{
};

/** A run whose archive was saved once, then failed to save once, and whose box telling of
    the failure was closed. */
class SaveFailedOnce : public SaveFailureTest
{
protected:
    // Leaves the fixture with the fault still applied and its one failure already logged and told,
    // so each test starts after the first telling.
    void SetUp() override
    {
        tab.addResult (TestRecord (100 * 1000).device ("loop").validMeasurement().latency (100));
        ASSERT_TRUE (waitForFirstSave (run.model));

        // Applied only after the first save has landed, so the archive holds the 100 row before
        // saving starts to fail.
        fault.apply();
        tab.addResult (TestRecord (200 * 1000).device ("loop").validMeasurement().latency (200));
        ASSERT_TRUE (waitForBox (saveFailureTitle));
        AlertWindows::closeAll();
    }

    // Directory kind, so the clearing test can expect "Is a directory" in its box.
    SaveFault fault { SaveFault::Kind::archiveIsDirectory };
    // Declared before the run so it captures lines from the run's construction through its
    // destruction.
    LogCapture log;
    ProgramRun run { fault.archive() };
    LogTab& tab = run.tab;
};
} // namespace

TEST_P (SaveFailureCause, KeepsTheOldArchiveAndTheRowsLogsEachFailureTellsOnceAndSavesAllOnceTheCauseIsGone)
{
    // Each parameter builds its own fault; whyUnavailable is non-empty when the environment cannot
    // produce that kind, and the test is then skipped with that reason.
    SaveFault fault (GetParam());

    if (const auto why = fault.whyUnavailable(); why.isNotEmpty())
        GTEST_SKIP() << why;

    // Taken before the run's scope so it can be read again after the run has ended.
    const auto archive = fault.archive();
    LogCapture log;
    {
        ProgramRun run (archive);
        auto& tab = run.tab;
        tab.addResult (TestRecord (100 * 1000).device ("loop").validMeasurement().latency (100));
        ASSERT_TRUE (waitForFirstSave (run.model));
        // Snapshot of the good archive, compared after the fault is removed to show that the
        // failed saves left the file untouched.
        const auto archiveBefore = archive.loadFileAsString();
        ASSERT_TRUE (archiveBefore.contains ("latencySamples=\"100\""));

        // Each result's save fails on its own.
        fault.apply();
        tab.addResult (TestRecord (200 * 1000).device ("loop").validMeasurement().latency (200));
        // Finishing each save before the next result makes the two failures separate attempts,
        // hence the two log lines checked below.
        ASSERT_TRUE (run.model.finishSaving());
        tab.addResult (TestRecord (300 * 1000).device ("loop").validMeasurement().latency (300));
        ASSERT_TRUE (run.model.finishSaving());

        // Rows whose save failed stay in both model and table: 1 saved + 2 unsaved = 3.
        EXPECT_EQ (run.model.getNumRows(), 3);
        EXPECT_EQ (tab.getTable().getNumRows(), 3);

        const auto failures = log.getLinesStartingWith (saveFailureLogLine);
        ASSERT_EQ (failures.size(), 2);
        EXPECT_TRUE (containsAny (failures[0], fault.expectedReasons())) << failures[0];
        // The log line names the archive's folder, so a maintainer can see where the save was
        // attempted.
        EXPECT_TRUE (failures[0].contains (archive.getParentDirectory().getFullPathName())) << failures[0];

        ASSERT_TRUE (waitForBox (saveFailureTitle));
        // Running posted messages gives any second box the chance to open before counting; exactly
        // 1 proves two failures are told once.
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
        EXPECT_EQ (countBoxes (saveFailureTitle), 1);
        EXPECT_TRUE (containsAny (messageOfBox (saveFailureTitle), fault.expectedReasons())) << messageOfBox (saveFailureTitle);

        if (GetParam() == SaveFault::Kind::archiveIsDirectory)
        {
            // For this kind the archive path is a folder; its child file must still hold its old
            // text, so a failed save deleted nothing inside it.
            EXPECT_EQ (archive.getChildFile ("inside").loadFileAsString(), "kept");
        }

        fault.remove();

        // Skipped for the directory kind, where no archive file stood at that path to compare.
        if (GetParam() != SaveFault::Kind::archiveIsDirectory)
        {
            EXPECT_EQ (archive.loadFileAsString(), archiveBefore);
        }

        // Non-recursive search for any name containing _temp; none may remain after failed writes.
        EXPECT_EQ (archive.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0);
    }

    // The program ended after the cause had gone, and starts again.
    EXPECT_EQ (latenciesIn (archive), juce::Array<int> ({ 100, 200, 300 }));
    AlertWindows::closeAll();
}

// The name lambda labels each instance with SaveFault::name of its kind, so reports show which
// cause failed.
INSTANTIATE_TEST_SUITE_P (Causes,
                          SaveFailureCause,
                          testing::Values (SaveFault::Kind::readOnlyFolder,
                                           SaveFault::Kind::vanishedFolder,
                                           SaveFault::Kind::fullFileSystem,
                                           SaveFault::Kind::archiveIsDirectory),
                          [] (const auto& causeInfo)
                          { return std::string (SaveFault::name (causeInfo.param)); });

// After SetUp's one failure, removing the cause and adding one result must write all three rows
// with no box and no new log line.
TEST_F (SaveFailedOnce, AChangeAfterTheCauseIsGoneSavesEverythingAndSaysNothing)
{
    fault.remove();
    tab.addResult (TestRecord (300 * 1000).device ("loop").validMeasurement().latency (300));
    ASSERT_TRUE (run.model.finishSaving());
    ASSERT_TRUE (TestEnvironment::runPostedMessages());

    EXPECT_EQ (AlertWindows::findOpen().size(), 0u);
    // The 1 is SetUp's failure; the successful save added none.
    EXPECT_EQ (log.getLinesStartingWith (saveFailureLogLine).size(), 1);
    EXPECT_EQ (latenciesIn (fault.archive()), juce::Array<int> ({ 100, 200, 300 }));

    // A failure later in the same run is logged but not told again.
    fault.apply();
    tab.addResult (TestRecord (400 * 1000).device ("loop").validMeasurement().latency (400));
    ASSERT_TRUE (run.model.finishSaving());
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_EQ (AlertWindows::findOpen().size(), 0u);
    EXPECT_EQ (log.getLinesStartingWith (saveFailureLogLine).size(), 2);
}

// Clearing must empty the rows in memory even when the archive, a folder here, cannot be
// rewritten, and it must tell the user why.
TEST_F (SaveFailedOnce, ClearingTheTableTellsWhenItsArchiveCannotBeRewritten)
{
    {
        // Answers the confirmation that clearTable raises; hasAnswered proves it appeared. The
        // scope ends it before the failure box is awaited.
        AlertWindows::Answerer ok (1);
        tab.clearTable();
        ASSERT_TRUE (ok.hasAnswered());
    }

    const juce::String title { "The log table could not be cleared in its archive" };
    ASSERT_TRUE (waitForBox (title));
    EXPECT_TRUE (messageOfBox (title).contains ("Is a directory")) << messageOfBox (title);
    // The in-memory rows are gone even though the archive rewrite failed.
    EXPECT_EQ (run.model.getNumRows(), 0);
}

// The export file name carries the time to the minute, so a folder is put under the name for this
// minute and the next; at 12:59:59 the export may land in 13:00.
TEST_F (SaveFailureTest, ExportTellsWhenTheFileCannotBeWritten)
{
    ProgramRun run (TestEnvironment::getHome().getChildFile ("export-archive.xml"));
    auto& tab = run.tab;
    tab.addResult (TestRecord (100 * 1000).device ("loop").validMeasurement().latency (100));
    const auto folder = tab.getMeasurementsLogFile().getParentDirectory();

    // A folder in the export's place, for this minute and the next.
    juce::Array<juce::File> blockers;
    const auto now = juce::Time::getCurrentTime();

    for (auto time : { now, now + juce::RelativeTime::minutes (1) })
    {
        blockers.add (folder.getChildFile (time.formatted ("Tamberlo Results %Y%m%d_%H%M.csv")));
        // Clears whatever already stands at that name so createDirectory yields a folder there.
        blockers.getLast().deleteFile();
        ASSERT_TRUE (blockers.getLast().createDirectory().wasOk());
    }

    tab.exportCsv();

    const juce::String title { "The table could not be exported" };
    ASSERT_TRUE (waitForBox (title));
    EXPECT_TRUE (messageOfBox (title).contains ("Is a directory")) << messageOfBox (title);

    // Removes the folders so later tests and runs find those names free.
    for (const auto& blocker : blockers)
        blocker.deleteRecursively();
}

// PATH points at an empty folder so no opener program can be found; it is restored right after
// exportCsv, before waiting, so nothing else runs with the empty PATH.
TEST_F (SaveFailureTest, ExportTellsWhenNoOpenerCanBeStarted)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const auto emptyBin = TestEnvironment::getHome().getChildFile ("empty-bin");
    emptyBin.createDirectory();
    ::setenv ("PATH", emptyBin.getFullPathName().toRawUTF8(), 1);

    ProgramRun run (TestEnvironment::getHome().getChildFile ("opener-archive.xml"));
    auto& tab = run.tab;
    tab.exportCsv();

    ::setenv ("PATH", path.toRawUTF8(), 1);

    const juce::String title { "The export could not be opened" };
    ASSERT_TRUE (waitForBox (title));
    EXPECT_TRUE (messageOfBox (title).contains ("xdg-open")) << messageOfBox (title);
    EXPECT_TRUE (messageOfBox (title).contains ("No such file or directory")) << messageOfBox (title);
}

// Calls the opener directly with PATH set to the test home, which holds no opener; the returned
// result must have failed and name the missing program.
TEST_F (SaveFailureTest, OpenerReportsAMissingXdgOpen)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", TestEnvironment::getHome().getFullPathName().toRawUTF8(), 1);
    const auto opened = openWithDefaultApplication (TestEnvironment::getHome());
    ::setenv ("PATH", path.toRawUTF8(), 1);

    EXPECT_TRUE (opened.failed());
    EXPECT_TRUE (opened.getErrorMessage().contains ("xdg-open")) << opened.getErrorMessage();
}

// The log file is moved aside and a folder put in its place so clearing fails with "Is a
// directory"; the last two steps undo both moves.
TEST_F (SaveFailureTest, ClearingTheResultsFileTellsWhenItFails)
{
    ProgramRun run (TestEnvironment::getHome().getChildFile ("clear-archive.xml"));
    auto& tab = run.tab;
    const auto logFile = tab.getMeasurementsLogFile();
    const auto kept = logFile.getSiblingFile ("kept log");
    logFile.moveFileTo (kept);
    logFile.createDirectory();

    {
        AlertWindows::Answerer ok (1);
        tab.clearResultsFile();
        ASSERT_TRUE (ok.hasAnswered());
    }

    const juce::String title { "The measurement results file could not be cleared" };
    ASSERT_TRUE (waitForBox (title));
    EXPECT_TRUE (messageOfBox (title).contains ("Is a directory")) << messageOfBox (title);

    logFile.deleteRecursively();
    kept.moveFileTo (logFile);
}

//==============================================================================
namespace
{
// Box title and log-line prefix of a failed write to the measurements log.
const juce::String measurementsLogTitle { "Results could not be added to the measurements log" };
const juce::String measurementsLogLine { "Measurements log could not be written" };

/** What stands in the measurements log's place: a folder, a link to a file that a
    read-only folder cannot take, or a link to a device (the disk that is always full),
    which the program never writes into. */
enum class LogFault
{
    directory,
    readOnlyFolder,
    device
};

struct LogFaultCase
{
    // Used both to name each instance and by PrintTo.
    const char* name;
    LogFault fault;
    /** What the system says; the read-only folder says what its kind of fault says. */
    const char* reason;
};

class MeasurementsLogFault : public SaveFailureTest, public testing::WithParamInterface<LogFaultCase>
{
};

// gtest calls PrintTo when it prints a parameter, so messages show the case name instead of raw
// struct bytes.
void PrintTo (const LogFaultCase& c, std::ostream* os) { *os << c.name; }
} // namespace

TEST_P (MeasurementsLogFault, IsToldOncePerRunLoggedEachTimeAndTriedAgainWhileTheArchiveKeepsEveryResult)
{
    const auto& c = GetParam();
    // The file sits in the app's data folder, which is created first so the fault can be placed
    // there before the run opens the log.
    const auto logFile = AppInfo::dataFolder().getChildFile ("Tamberlo measurements log.txt");
    ASSERT_TRUE (AppInfo::dataFolder().createDirectory().wasOk());
    // Built for every case, but applied only by the read-only case; remove is called
    // unconditionally later.
    SaveFault readOnly (SaveFault::Kind::readOnlyFolder);

    switch (c.fault)
    {
        case LogFault::directory:
            ASSERT_TRUE (logFile.createDirectory().wasOk());
            break;
        case LogFault::readOnlyFolder:
            if (const auto why = readOnly.whyUnavailable(); why.isNotEmpty())
                GTEST_SKIP() << why;

            // A link from the log path to a file in the folder that is about to become read-only,
            // so writes through the link fail.
            ASSERT_EQ (::symlink (readOnly.archive().getSiblingFile ("log.txt").getFullPathName().toRawUTF8(), logFile.getFullPathName().toRawUTF8()), 0);
            readOnly.apply();
            break;
        case LogFault::device:
            // A link to the device that reports a full disk on every write; this case expects "not
            // a regular file".
            ASSERT_EQ (::symlink ("/dev/full", logFile.getFullPathName().toRawUTF8()), 0);
            break;
    }

    const auto archive = TestEnvironment::getHome().getChildFile ("log-fault-archive.xml");
    // Declared before the run so the failed header write at the run's start is caught.
    const LogCapture log;
    {
        ProgramRun run (archive);
        auto& tab = run.tab;

        // The header at start failed already; each result tries again.
        tab.addResult (TestRecord (100 * 1000).device ("loop").validMeasurement().latency (100));
        tab.addResult (TestRecord (200 * 1000).device ("loop").validMeasurement().latency (200));

        const auto failures = log.getLinesStartingWith (measurementsLogLine);
        // 3 = one header failure at start + one failure for each of the two results, so every
        // result tries again.
        ASSERT_EQ (failures.size(), 3);
        const auto reasons = c.fault == LogFault::readOnlyFolder ? readOnly.expectedReasons() : juce::StringArray (c.reason);
        EXPECT_TRUE (containsAny (failures[0], reasons)) << failures[0];
        EXPECT_TRUE (failures[0].contains (logFile.getFileName())) << failures[0];

        ASSERT_TRUE (waitForBox (measurementsLogTitle));
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
        EXPECT_EQ (countBoxes (measurementsLogTitle), 1);
        EXPECT_TRUE (containsAny (messageOfBox (measurementsLogTitle), reasons)) << messageOfBox (measurementsLogTitle);
        // The log fault must not be reported as an archive save failure; the archive itself keeps
        // saving.
        EXPECT_EQ (countBoxes (saveFailureTitle), 0);

        // Once the cause is gone, the next result's line is there.
        readOnly.remove();

        // For the folder and device cases the path itself is cleared so the next write creates a
        // regular file; for the read-only case, removing the fault makes the link's target
        // writable.
        if (c.fault != LogFault::readOnlyFolder)
        {
            ASSERT_TRUE (logFile.deleteRecursively());
        }

        const RtlResult third = TestRecord (300 * 1000).device ("loop").validMeasurement().latency (300);
        tab.addResult (third);
        // Still 3: the third result wrote its line without a new failure.
        EXPECT_EQ (log.getLinesStartingWith (measurementsLogLine).size(), 3);
        // The line written is the model's CSV row for that result, ended by CRLF.
        EXPECT_TRUE (logFile.loadFileAsString().contains (run.model.getCsvRow (third) + "\r\n"));
    }

    // All three results reached the archive even though two of them never reached the log.
    EXPECT_EQ (latenciesIn (archive), juce::Array<int> ({ 100, 200, 300 }));
}

// Read-only has no reason of its own; the test uses its SaveFault's expectedReasons instead.
INSTANTIATE_TEST_SUITE_P (Causes,
                          MeasurementsLogFault,
                          testing::Values (LogFaultCase { "Directory", LogFault::directory, "Is a directory" },
                                           LogFaultCase { "ReadOnlyFolder", LogFault::readOnlyFolder, nullptr },
                                           LogFaultCase { "Device", LogFault::device, "not a regular file" }),
                          [] (const auto& causeInfo)
                          { return std::string (causeInfo.param.name); });
