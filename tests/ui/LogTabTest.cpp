/*
 * Exercises the log tab against real files under the test home: the measurements log it is handed,
 * the XML archive behind its table model, exported CSV files and the debug log. Calls to the
 * desktop opener are observed through a fake xdg-open put first on PATH, which appends its first
 * argument to a record file that tests poll until the expected count arrives. Confirmation boxes
 * are answered by AlertWindows answerers, and posted messages are drained before files are
 * compared, because the tab's clicks and saves complete later. The fixture builds a table model
 * over archive.xml for each test and opens the measurements log only on first use. One test also
 * pins which single warning a result gets.
 */
#include "ui/LogTab.h"
#include "core/AppInfo.h"
#include "core/DesktopOpener.h"
#include "results/ResultsTestSupport.h"
#include "support/AlertWindows.h"
#include "support/TestEnvironment.h"
#include "support/TestRecord.h"
#include "ui/ResultWarning.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A stand-in for xdg-open on PATH that records each argument it gets, one per line. */
class FakeOpener
{
public:
    // Writes a shell script named xdg-open into a fake-bin folder and prepends that folder to
    // PATH, so a later PATH lookup of xdg-open finds it first. The script single-quotes the record
    // path and prints only "$1" with printf, so a call with a path that holds no newline adds one
    // line with that path verbatim. The record is deleted last so no lines from an earlier test
    // are counted.
    FakeOpener()
    {
        auto bin = TestEnvironment::getHome().getChildFile ("fake-bin");
        bin.createDirectory();
        auto script = bin.getChildFile ("xdg-open");
        // Written without a byte-order mark and with plain line feeds, since a script with a BOM
        // or CR line ends would not run as a shell script.
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.getFullPathName() + "'\n", false, false, "\n");
        // Without the execute bit the script could not be run from PATH.
        script.setExecutePermission (true);
        ::setenv ("PATH", (bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {})).toRawUTF8(), 1);
        record.deleteFile();
    }

    /** The arguments recorded so far, once the expected number has arrived. */
    juce::StringArray waitForArguments (int count) const
    {
        juce::StringArray lines;
        // Each poll rebuilds the list from the whole file, so no line is counted twice; the wait
        // ends once at least count non-empty lines are there. On timeout the expectation fails but
        // the partial list is still returned, so the caller's size assertion shows what did
        // arrive.
        EXPECT_TRUE (TestEnvironment::waitUntil (juce::String (count) + " paths given to the opener", [&]
                                                 {
                                                     lines.clearQuick();
                                                     lines.addLines (record.loadFileAsString());
                                                     lines.removeEmptyStrings();
                                                     return lines.size() >= count; }));
        return lines;
    }

    /** Forgets the arguments recorded so far. */
    void forget() const { record.deleteFile(); }

private:
    // The script only appends, so the file grows until forget or a new FakeOpener deletes it.
    juce::File record = TestEnvironment::getHome().getChildFile ("opened.txt");
};

// Gives each test a table model bound to archive.xml in the test home, and closes any alert box
// left open so a failed test cannot leave a box that the next test would find.
class LogTabTest : public testing::Test
{
protected:
    void TearDown() override { AlertWindows::closeAll(); }

    juce::File archive = TestEnvironment::getHome().getChildFile ("archive.xml");
    // Declared after archive because members are initialised in declaration order and the model is
    // built from that file.
    LogTableData model { archive };
    /** The application's debug log, for the tests that give the tab one. */
    std::unique_ptr<ClearableFileLogger> appLog;

    /** The measurements log, opened as the program opens it when a tab first needs it. */
    ClearableFileLogger& measurements()
    {
        // Opened on the first request only, so a test that hands in its own logger never creates
        // the data-folder log file.
        if (measurementsLog == nullptr)
            measurementsLog = openMeasurementsLog();

        return *measurementsLog;
    }

    // Owned by the fixture and destroyed after the test body, so it outlives every tab built in
    // the body.
    std::unique_ptr<ClearableFileLogger> measurementsLog;
};
} // namespace

// Two tab lifetimes act as two starts: each writes an opening block and the header, and the second
// start also writes one CSV row.
TEST_F (LogTabTest, MeasurementsLogHoldsAnOpeningBlockAndHeaderPerStartAndOneLinePerResult)
{
    juce::File logFile;
    {
        LogTab tab (model, measurements(), appLog.get());
        // Kept so the file can still be read after the tabs and the first logger are gone.
        logFile = tab.getMeasurementsLogFile();
        EXPECT_EQ (logFile, AppInfo::dataFolder().getChildFile ("Tamberlo measurements log.txt"));
    }
    juce::String header;
    {
        // The next start opens it again.
        measurementsLog = openMeasurementsLog();
        // measurements() now returns the reopened logger, because the pointer is set again.
        LogTab tab (model, measurements(), appLog.get());
        header = model.getCsvHeader();
        tab.addResult (TestRecord (1000).device ("first").validMeasurement());
    }

    const auto text = logFile.loadFileAsString();

    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings();
    EXPECT_EQ (lines.size(), 9); // two blocks of asterisks, welcome and start time, header; one result
    // Indexes 0 to 2 and 4 to 6 hold the two opening blocks, so the headers land at 3 and 7 and
    // the row at 8.
    EXPECT_EQ (lines[3], header);
    EXPECT_EQ (lines[7], header);
    EXPECT_TRUE (lines[8].contains ("\"first\""));
}

// The measurements log belongs to the tab's owner: the tab writes into the one it is
// handed and makes no other.
TEST_F (LogTabTest, WritesIntoTheMeasurementsLogItIsHanded)
{
    const auto handed = TestEnvironment::getHome().getChildFile ("handed measurements log.txt");
    // A logger on a file the test chooses, which the fixture's lazily opened log never touches.
    ClearableFileLogger handedLog (handed, "handed", 1024 * 1024);
    {
        LogTab tab (model, handedLog, appLog.get());
        EXPECT_EQ (tab.getMeasurementsLogFile(), handed);
        tab.addResult (TestRecord (1000).device ("handed").validMeasurement());
    }

    const auto text = handed.loadFileAsString();
    EXPECT_TRUE (text.contains (model.getCsvHeader())) << text;
    EXPECT_TRUE (text.contains ("\"handed\"")) << text;
    // Shows the tab created no log of its own in the data folder beside the handed one.
    EXPECT_FALSE (AppInfo::dataFolder().getChildFile (AppInfo::measurementsLogFileName).exists());
}

TEST_F (LogTabTest, CopyGivesTheCsvTextWithLineFeeds)
{
    LogTab tab (model, measurements(), appLog.get());
    tab.addResult (TestRecord (1000).device ("a").validMeasurement());
    tab.addResult (TestRecord (2000).device ("b").validMeasurement());

    tab.getCopyButton().triggerClick();
    // The click's work arrives through posted messages, so they are drained before the clipboard
    // is read.
    ASSERT_TRUE (TestEnvironment::runPostedMessages());

    const auto clipboard = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_EQ (clipboard, model.getCsvText());
    EXPECT_FALSE (clipboard.contains ("\r"));
    // Header plus two rows gives three lines; the copied text keeps bare line feeds, unlike the
    // exported file.
    EXPECT_EQ (juce::StringArray::fromLines (clipboard).size(), 3);
}

// Two exports within the same minute share one file name, so only one CSV may remain, holding the
// model's CSV with each LF turned into CRLF, and the opener must be given that file.
TEST_F (LogTabTest, ExportWritesOneFilePerMinuteWithCrLfAndOpensIt)
{
    FakeOpener opener;
    LogTab tab (model, measurements(), appLog.get());
    tab.addResult (TestRecord (1000).device ("a").validMeasurement());
    const auto folder = tab.getMeasurementsLogFile().getParentDirectory();

    // Two exports in one minute; tried again when the minute turned in between.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Names taken before and after both exports; if they differ the minute turned mid-attempt
        // and the file name cannot be predicted.
        const auto before = juce::Time::getCurrentTime().formatted ("Tamberlo Results %Y%m%d_%H%M.csv");
        tab.exportCsv();
        // A row added between the two exports makes the second file differ from the first, so the
        // content check proves the later export replaced it.
        tab.addResult (TestRecord (2000).device ("b").validMeasurement());
        tab.exportCsv();
        const auto after = juce::Time::getCurrentTime().formatted ("Tamberlo Results %Y%m%d_%H%M.csv");

        if (before != after)
        {
            // The next attempt starts clean: without this attempt's files and opened paths.
            opener.waitForArguments (2);
            // Both opener calls are awaited first, so no late line from this attempt lands in the
            // record after it is forgotten.
            opener.forget();
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "Tamberlo Results *.csv"))
                file.deleteFile();
            continue;
        }

        const auto exported = folder.getChildFile (before);
        ASSERT_TRUE (exported.existsAsFile());
        const auto text = exported.loadFileAsString();
        EXPECT_EQ (text, model.getCsvText().replace ("\n", "\r\n"));
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "Tamberlo Results *.csv").size(), 1);

        // Both calls name the same file, so the check on the second argument passes whichever call
        // arrived first.
        const auto opened = opener.waitForArguments (2);
        ASSERT_EQ (opened.size(), 2);
        EXPECT_EQ (opened[1], exported.getFullPathName());
        return;
    }

    // Reached only when both attempts crossed a minute boundary.
    FAIL() << "the clock turned a minute in both attempts";
}

TEST_F (LogTabTest, ExportOfAnEmptyTableHoldsTheHeaderAlone)
{
    // Installed so the export's open step reaches the recording script rather than any other
    // xdg-open on PATH.
    FakeOpener opener;
    LogTab tab (model, measurements(), appLog.get());
    tab.exportCsv();
    const auto exported = tab.getMeasurementsLogFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Tamberlo Results *.csv");
    ASSERT_EQ (exported.size(), 1);
    // With no rows the file holds exactly the header and nothing after it.
    EXPECT_EQ (exported[0].loadFileAsString(), model.getCsvHeader());
}

// Each of the three clear buttons must ask a warning question with its own wording; answering with
// button 0 leaves the table, archive, measurements log and debug log unchanged, and button 1
// empties all of them.
TEST_F (LogTabTest, ClearActionsAskFirstAndOnlyOkClears)
{
    // A real debug log with a line already in it, so clearing it has something to remove.
    appLog = ClearableFileLogger::createInDataFolder ("Tamberlo application log.txt");
    appLog->logMessage ("a debug line");

    LogTab tab (model, measurements(), appLog.get());
    tab.addResult (TestRecord (1000).device ("a").validMeasurement());
    const auto logFile = tab.getMeasurementsLogFile();
    const auto debugLog = appLog->getLogFile();

    const struct
    {
        juce::TextButton* button;
        const char* title;
        const char* message;
    } actions[] = {
        { &tab.getClearTableButton(), "Do you really want to clear the log table?", "This will remove your entire history of measurements from the log table. This does not affect the results file." },
        { &tab.getClearResultsFileButton(), "Do you really want to clear the measurement results file?", "This will remove your entire history of measurements from the log. This does not affect the table above." },
        { &tab.getClearDebugLogButton(), "Do you really want to clear the application debug log file?", "This will remove your entire history of debug information" },
    };

    // Let the table's first header update rewrite the archive before it is compared.
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    ASSERT_TRUE (model.finishSaving());
    const auto archiveBefore = archive.loadFileAsString();
    const auto measurementsBefore = logFile.loadFileAsString();
    const auto debugBefore = debugLog.loadFileAsString();

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.title);
        // Answers the next box with button 0, which the checks below treat as cancel.
        AlertWindows::Answerer cancel (0);
        action.button->triggerClick();
        // The box is answered later, so the test waits for the answerer before draining the
        // messages that carry the button's reaction.
        ASSERT_TRUE (TestEnvironment::waitUntil ("the question to be answered", [&]
                                                 { return cancel.hasAnswered(); }));
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
        EXPECT_EQ (cancel.getAnsweredBox().title, action.title);
        EXPECT_EQ (cancel.getAnsweredBox().message, action.message);
        EXPECT_EQ (cancel.getAnsweredBox().icon, juce::MessageBoxIconType::WarningIcon);
    }

    // After three cancels the one added row is still there and no file has changed.
    EXPECT_EQ (model.getNumRows(), 1);
    ASSERT_TRUE (model.finishSaving());
    EXPECT_EQ (archive.loadFileAsString(), archiveBefore);
    EXPECT_EQ (logFile.loadFileAsString(), measurementsBefore);
    EXPECT_EQ (debugLog.loadFileAsString(), debugBefore);

    for (const auto& action : actions)
    {
        AlertWindows::Answerer ok (1);
        action.button->triggerClick();
        ASSERT_TRUE (TestEnvironment::waitUntil ("the question to be answered", [&]
                                                 { return ok.hasAnswered(); }));
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
    }

    EXPECT_EQ (model.getNumRows(), 0);
    EXPECT_EQ (tab.getTable().getNumRows(), 0);
    ASSERT_TRUE (model.finishSaving());
    // The emptied archive holds no ROW elements, though the file itself may remain.
    EXPECT_FALSE (archive.loadFileAsString().contains ("<ROW "));
    EXPECT_EQ (logFile.getSize(), 0);
    EXPECT_EQ (debugLog.getSize(), 0);

    // The loggers go on writing into the emptied files.
    tab.addResult (TestRecord (2000).device ("b").validMeasurement());
    // The measurements log now holds a bare row with CRLF and no new header or opening block, so
    // the logger appends to the emptied file rather than starting over.
    EXPECT_EQ (logFile.loadFileAsString(), model.getCsvRow (TestRecord (2000).device ("b").validMeasurement()) + "\r\n");
    appLog->logMessage ("after the clear");
    EXPECT_EQ (debugLog.loadFileAsString(), "after the clear\r\n");
}

// Three threads log 200-character lines nonstop while the log is cleared twenty times, five
// milliseconds apart. The file must then hold no NUL bytes, such as the zero fill a write past a
// truncated end would leave, and every line must be whole.
TEST_F (LogTabTest, ClearingTheDebugLogWhileOtherThreadsLogLeavesOnlyWholeLaterLines)
{
    appLog = ClearableFileLogger::createInDataFolder ("Tamberlo application log.txt");
    std::atomic<bool> stop { false };
    std::vector<std::thread> writers;

    for (int t = 0; t < 3; ++t)
        writers.emplace_back ([&, t]
                              {
                                  // stop is atomic, so each writer sees it once it is set and
                                  // leaves its loop before the join.
                                  for (int i = 0; ! stop; ++i)
                                      appLog->logMessage ("writer " + juce::String (t) + " line " + juce::String (i) + " " + juce::String::repeatedString ("x", 200)); });

    for (int i = 0; i < 20; ++i)
    {
        juce::Thread::sleep (5);
        EXPECT_TRUE (appLog->clear());
    }

    stop = true;
    for (auto& writer : writers)
        writer.join();

    const auto text = appLog->getLogFile().loadFileAsString();
    EXPECT_FALSE (text.containsChar (0));

    juce::StringArray lines;
    // CR and LF both act as separators, so either line ending yields plain lines.
    lines.addTokens (text, "\r\n", {});
    lines.removeEmptyStrings();
    for (const auto& line : lines)
        ASSERT_TRUE (line.startsWith ("writer ") && line.endsWith (juce::String::repeatedString ("x", 200))) << line;
}

// Each open action must give xdg-open one argument, the path, even when the path holds spaces,
// quotes and shell substitutions; the marker file that a run substitution would create must not
// appear.
TEST_F (LogTabTest, OpenActionsPassThePathAsOneArgument)
{
    FakeOpener opener;
    appLog = ClearableFileLogger::createInDataFolder ("Tamberlo application log.txt");
    LogTab tab (model, measurements(), appLog.get());

    tab.openResultsFile();
    tab.openLogFolder();
    tab.openDebugLog();
    auto opened = opener.waitForArguments (3);
    ASSERT_EQ (opened.size(), 3);
    // Each opener runs in a process of its own, so they may arrive in any order.
    auto firstThree = opened;
    // Both lists are sorted case-sensitively, so only the set of paths is compared.
    firstThree.sort (false);
    juce::StringArray expected { tab.getMeasurementsLogFile().getFullPathName(),
                                 tab.getMeasurementsLogFile().getParentDirectory().getFullPathName(),
                                 appLog->getLogFile().getFullPathName() };
    expected.sort (false);
    EXPECT_EQ (firstThree, expected);

    // A path that a shell would run parts of.
    const auto marker = TestEnvironment::getHome().getChildFile ("injected");
    const auto odd = TestEnvironment::getHome().getChildFile ("a b \"c\" 'd' $(touch " + marker.getFullPathName() + ") `touch " + marker.getFullPathName() + "`.csv");
    // The odd file must exist, since a missing file is not opened, as the last part shows.
    ASSERT_TRUE (odd.create());
    // Called directly, so the quoting is checked on the shared opener rather than through a tab
    // action.
    ASSERT_TRUE (openWithDefaultApplication (odd));
    opened = opener.waitForArguments (4);
    ASSERT_EQ (opened.size(), 4);
    EXPECT_EQ (opened[3], odd.getFullPathName());
    // Either substitution, if a shell ran it, would create the marker.
    EXPECT_FALSE (marker.exists());

    // A file deleted from outside is not opened: the next path opened follows the last one.
    tab.getMeasurementsLogFile().deleteFile();
    tab.openResultsFile();
    tab.openLogFolder();
    // Had the deleted results file been opened it would be the fifth line; instead the fifth is
    // the folder.
    opened = opener.waitForArguments (5);
    EXPECT_EQ (opened.size(), 5);
    EXPECT_EQ (opened[4], tab.getMeasurementsLogFile().getParentDirectory().getFullPathName());
}

// Pins the 800 by 600 layout: the table fills the top with an 8-pixel offset, and the Log Table
// group sits bottom right holding four 64 by 24 buttons whose x positions step by 72.
TEST_F (LogTabTest, LayoutAt800By600)
{
    LogTab tab (model, measurements(), appLog.get());
    tab.setSize (800, 600);
    EXPECT_EQ (tab.getTable().getBounds(), juce::Rectangle<int> (8, 8, 782, 507));
    EXPECT_EQ (tab.getLogTableGroup().getBounds(), juce::Rectangle<int> (480, 524, 312, 64));
    EXPECT_EQ (tab.getDefaultsButton().getBounds(), juce::Rectangle<int> (496, 548, 64, 24));
    EXPECT_EQ (tab.getClearTableButton().getBounds(), juce::Rectangle<int> (568, 548, 64, 24));
    EXPECT_EQ (tab.getCopyButton().getBounds(), juce::Rectangle<int> (640, 548, 64, 24));
    EXPECT_EQ (tab.getExportButton().getBounds(), juce::Rectangle<int> (712, 548, 64, 24));
    // The trailing space is part of the expected tooltip.
    EXPECT_EQ (tab.getClearResultsFileButton().getTooltip(), "Empty the measurement results file ");
    EXPECT_EQ (tab.getLogTableGroup().getText(), "Log Table");
    EXPECT_EQ (tab.getLogTableGroup().getName(), "logTableGroup");
}

// Checks the single warning a result gets: an xrun wins over the other problems, a restart wins
// over a stop, and a default result reports that the signal was not detected, adding its levels
// only when they were measured. A valid result gets no warning.
TEST (ResultWarning, OnlyTheFirstProblemByPrecedenceGivesABox)
{
    const RtlResult valid = TestRecord (1000).device ("d").validMeasurement();

    RtlResult glitchInvalid;
    glitchInvalid.xRunOccurred = true;

    RtlResult restartAndStop;
    restartAndStop.deviceRestarted = true;
    restartAndStop.deviceStopped = true;

    RtlResult stop;
    stop.deviceStopped = true;

    RtlResult error;
    error.deviceError = true;

    RtlResult notMeasured;

    RtlResult measuredLevels;
    // Shown with one decimal, -35.44 reads -35.4 in the message.
    measuredLevels.returnLevelDb = -35.44f;
    measuredLevels.noiseFloorDb = -90.0f;

    const juce::String waitLonger { "If you just changed device settings (e.g. sample rate) then try waiting longer until you start a measurement" };
    const struct
    {
        const char* name;
        RtlResult result;
        juce::String title, message;
    } cases[] = {
        { "glitch and invalid", glitchInvalid, "Buffer under/overrun detected", "Audio is glitching, try changing the buffer size" },
        { "restart and stop", restartAndStop, "Device was restarted during test", waitLonger },
        { "stop", stop, "Device was stopped during test", waitLonger },
        { "error", error, "Device error occurred during test", "Some sort of device error occurred. Check that power is OK and device drivers are up to date" },
        { "invalid without levels", notMeasured, "Couldn't reliably detect test signal", "Check connections and channel gains\n\n" },
        { "invalid with levels", measuredLevels, "Couldn't reliably detect test signal", "Check connections and channel gains\n\nReturn level: -35.4 dB\nNoise floor: -90.0 dB\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto warning = ResultWarning::forResult (c.result);
        ASSERT_TRUE (warning.has_value());
        EXPECT_EQ (warning->title, c.title);
        EXPECT_EQ (warning->message, c.message);
    }

    EXPECT_FALSE (ResultWarning::forResult (valid).has_value());

    // Of these two calls only the problem result raises a box, so exactly one is open after the
    // messages are drained.
    ResultWarning::showFor (measuredLevels);
    ResultWarning::showFor (valid);
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    const auto boxes = AlertWindows::findOpen();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Couldn't reliably detect test signal");
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    AlertWindows::closeAll();
}

// Two whole XML documents back to back are not well-formed, so loading must keep a byte-identical
// copy of the unreadable archive, and the tab must tell of it once, naming the copy and the parse
// error.
TEST_F (LogTabTest, AnArchiveKeptAsideIsToldOnceAtStartNamingTheCopy)
{
    const auto joined = TestEnvironment::getHome().getChildFile ("joined.xml");
    const juce::String oneArchive = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n  <ROWS>\r\n"
                                    "    <ROW notes=\"kept\"/>\r\n  </ROWS>\r\n</Log_Table_Data_Archive>\r\n";
    joined.replaceWithText (oneArchive + oneArchive);

    LogTableData joinedModel (joined);
    // Loading is finished before the tab is made, so the tab sees the loading outcome.
    ASSERT_TRUE (waitUntilLoaded (joinedModel));
    LogTab tab (joinedModel, measurements(), nullptr);
    ASSERT_TRUE (TestEnvironment::waitUntil ("the box telling of the kept copy", []
                                             { return ! AlertWindows::findOpen().empty(); }));
    ASSERT_TRUE (TestEnvironment::runPostedMessages());

    const auto boxes = AlertWindows::findOpen();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "The results archive could not be read");
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    const auto kept = joinedModel.getUnreadableArchiveCopy();
    ASSERT_TRUE (kept.existsAsFile());
    EXPECT_EQ (kept.loadFileAsString(), oneArchive + oneArchive);
    EXPECT_TRUE (boxes[0].message.contains (kept.getFullPathName())) << boxes[0].message;
    EXPECT_TRUE (boxes[0].message.contains ("not well-formed")) << boxes[0].message;
    AlertWindows::closeAll();

    // A readable archive says nothing.
    LogTab quiet (model, measurements(), nullptr);
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_TRUE (AlertWindows::findOpen().empty());
}

// A FIFO at the archive path is not a regular file: the tab tells of it once, a failing save adds
// no second box, the row still reaches the table in memory, and the FIFO is left in place.
TEST_F (LogTabTest, AnArchiveThatIsNoRegularFileIsToldOnceAndLeftAsItIs)
{
    const auto fifo = TestEnvironment::getHome().getChildFile ("fifo.xml");
    // 0600 lets the test owner read and write the pipe.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    LogTableData fifoModel (fifo);
    LogTab tab (fifoModel, measurements(), nullptr);
    ASSERT_TRUE (TestEnvironment::waitUntil ("the box telling of the archive", []
                                             { return ! AlertWindows::findOpen().empty(); }));

    // Its saves fail, and are not told once more.
    tab.addResult (TestRecord (1000).device ("loop").validMeasurement());
    // The save is awaited so any box it would raise is posted before the boxes are counted.
    ASSERT_TRUE (fifoModel.finishSaving());
    ASSERT_TRUE (TestEnvironment::runPostedMessages());

    const auto boxes = AlertWindows::findOpen();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "The results archive could not be read");
    EXPECT_TRUE (boxes[0].message.contains (fifo.getFullPathName())) << boxes[0].message;
    EXPECT_TRUE (boxes[0].message.contains ("not a regular file")) << boxes[0].message;
    EXPECT_EQ (fifoModel.getNumRows(), 1);

    struct stat status
    {
    };
    ASSERT_EQ (::stat (fifo.getFullPathName().toRawUTF8(), &status), 0);
    // Proves no save replaced the pipe with a regular file.
    EXPECT_TRUE (S_ISFIFO (status.st_mode));
}

// The data-folder measurements log is a symbolic link to an oversized file elsewhere; opening a
// tab must trim the target through the link to its last limit bytes, keep the link and mode 0600,
// append the header and leave no other file beside the target. Clearing then empties the target
// the same way.
TEST_F (LogTabTest, AnOversizedMeasurementsLogBehindALinkIsCutThroughTheLinkKeepingItsPermissions)
{
    constexpr juce::int64 limit = 10485760;
    const auto elsewhere = TestEnvironment::getHome().getChildFile ("synced");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    const auto target = elsewhere.getChildFile ("measurements.txt");
    const auto link = AppInfo::dataFolder().getChildFile ("Tamberlo measurements log.txt");
    ASSERT_TRUE (AppInfo::dataFolder().createDirectory().wasOk());

    // 64-byte lines past the limit, so that the cut falls on a line end.
    juce::MemoryOutputStream content;
    // Each line is 63 digits plus LF, 64 bytes, written until the content passes limit by 1024 *
    // 1024 bytes.
    for (int i = 0; content.getDataSize() < (size_t) (limit + 1024 * 1024); ++i)
        content << juce::String (i).paddedLeft ('0', 63) << "\n";
    // The last line is 63 bytes, so the total is 63 more than a multiple of 64; limit is a
    // multiple of 64, so the first kept byte is the line feed that ends an earlier line.
    content << juce::String::repeatedString ("x", 62) << "\n";
    const auto original = content.toString();
    ASSERT_TRUE (target.replaceWithText (original, false, false, "\n"));
    // Set explicitly so the later checks can tell whether the trimmed file kept its permissions.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    const auto modeOf = [] (const juce::File& file)
    {
        struct stat status
        {
        };
        // Keeps the permission, setuid, setgid and sticky bits; -1 marks a failed stat.
        return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? (int) (status.st_mode & 07777) : -1;
    };

    {
        LogTab tab (model, measurements(), nullptr);
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (modeOf (target), 0600);
        const auto text = target.loadFileAsString();
        // The kept text must begin with exactly the last limit bytes of the original, followed by
        // what the tab appends.
        EXPECT_TRUE (text.startsWith (original.substring ((int) (original.length() - limit))));
        EXPECT_TRUE (text.contains (model.getCsvHeader()));
        // Only the target is left in the folder, so no temporary or backup file remains beside it.
        EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFiles, false).size(), 1);

        AlertWindows::Answerer ok (1);
        tab.clearResultsFile();
        // Checked right after the call, so the question is answered before clearResultsFile
        // returns.
        ASSERT_TRUE (ok.hasAnswered());
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (target.getSize(), 0);
        EXPECT_EQ (modeOf (target), 0600);
    }
}
