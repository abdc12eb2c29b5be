#include "app/TamberloApplication.h"
#include "results/ResultsTestSupport.h"
#include "support/AlertWindows.h"
#include "support/AppProcess.h"
#include "support/ApplicationProbe.h"
#include "support/TestEnvironment.h"
#include "support/VirtualScreen.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace
{
/** Large enough that its load lasts well past the window's showing in a Debug build. */
constexpr int numRows = 100000;
/** A start or a load of a large archive in a Debug or sanitizer build on a busy machine. */
constexpr int slowTimeoutMs = 180000;
const juce::String archiveLoadedLine { "Results archive loaded" };
const juce::String loadStoppedLine { "Results archive's load stopped" };

/** What tells one file from another with the same path: a rewrite makes a new one. */
struct FileIdentity
{
    ino_t inode = 0;
    juce::int64 size = 0;
    juce::int64 modified = 0;

    explicit FileIdentity (const juce::File& file)
    {
        struct stat status
        {
        };

        if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
        {
            inode = status.st_ino;
            size = (juce::int64) status.st_size;
            modified = (juce::int64) status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec;
        }
    }

    bool operator== (const FileIdentity& other) const { return inode == other.inode && size == other.size && modified == other.modified; }
};

enum class QuitBy
{
    terminateSignal,
    interruptSignal,
    closeButton
};

class QuitDuringTheLoad : public testing::TestWithParam<QuitBy>
{
};
} // namespace

// Nothing was changed while the archive loaded, so it holds everything there is: the quit
// stops the load and writes nothing, whichever way it comes.
TEST_P (QuitDuringTheLoad, StopsTheLoadEndsOrdinarilyAndLeavesTheArchiveAsItWas)
{
    VirtualScreen screen (1280, 1024, false);
    ASSERT_TRUE (screen.getDisplayName().isNotEmpty()) << "no X server: " << screen.getStartProblem();

    AppProcess app (TestEnvironment::getHome().getChildFile ("quit-during-load"));
    const auto archive = app.getDataFolder().getChildFile ("Log table data archive.xml");
    writeLargeArchive (archive, numRows);
    const FileIdentity before (archive);

    ASSERT_TRUE (app.start ({ "env", "DISPLAY=" + screen.getDisplayName() }));
    ASSERT_TRUE (TestEnvironment::waitUntil (
        "the window", [&]
        { return ! app.isRunning() || screen.findWindow ("Tamberlo") != 0; },
        slowTimeoutMs));
    // The quit comes once the program is fully up, its audio device running, while the load goes on.
    ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start or restart", slowTimeoutMs)) << app.getOutput();
    ASSERT_FALSE (app.getDebugLog().loadFileAsString().contains (archiveLoadedLine)) << "the load ended before the quit";

    switch (GetParam())
    {
        case QuitBy::terminateSignal:
            app.sendSignal (SIGTERM);
            break;
        case QuitBy::interruptSignal:
            app.sendSignal (SIGINT);
            break;
        case QuitBy::closeButton:
            screen.askToClose (screen.findWindow ("Tamberlo"));
            break;
    }

    ASSERT_EQ (app.waitForExit (slowTimeoutMs), 0) << app.getOutput() << app.getDebugLog().loadFileAsString();
    EXPECT_TRUE (app.findProblemReports().isEmpty()) << app.getOutput();

    const auto debugLog = app.getDebugLog().loadFileAsString();
    // Stopped at the next row: far fewer rows read than the archive holds.
    const auto rowsRead = debugLog.fromFirstOccurrenceOf (loadStoppedLine + " after ", false, false).getIntValue();
    EXPECT_TRUE (debugLog.contains (loadStoppedLine)) << debugLog;
    EXPECT_LT (rowsRead, numRows) << debugLog;
    EXPECT_FALSE (debugLog.contains (archiveLoadedLine)) << debugLog;
    EXPECT_TRUE (FileIdentity (archive) == before) << "the archive was rewritten";
}

INSTANTIATE_TEST_SUITE_P (Application,
                          QuitDuringTheLoad,
                          testing::Values (QuitBy::terminateSignal, QuitBy::interruptSignal, QuitBy::closeButton),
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
                              }

                              return "";
                          });

// A start that the user does nothing in leaves the archive as it found it: same file, same
// bytes, however its layout and rows were stored.
TEST (StartWithoutChanges, WritesNothingIntoTheArchive)
{
    AppProcess app (TestEnvironment::getHome().getChildFile ("start-without-changes"));
    const auto archive = app.getDataFolder().getChildFile ("Log table data archive.xml");
    writeLargeArchive (archive, 3);
    const FileIdentity before (archive);

    ASSERT_TRUE (app.start());
    ASSERT_TRUE (app.waitForLogLine (archiveLoadedLine, slowTimeoutMs)) << app.getOutput();
    // The table's own header notifications come once the rows are in.
    ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start or restart", slowTimeoutMs)) << app.getOutput();
    app.requestQuit();
    ASSERT_EQ (app.waitForExit (slowTimeoutMs), 0) << app.getOutput();

    EXPECT_TRUE (FileIdentity (archive) == before) << "the archive was rewritten";
}

// A note typed into its editor and not yet confirmed is the user's too: a quit keeps it, as
// the editor's loss of focus would.
TEST (QuitWithANoteInItsEditor, StoresTheNote)
{
    auto app = std::make_unique<TamberloApplication>();
    const ApplicationProbe probe (*app);
    app->initialise ({});
    ASSERT_TRUE (waitUntilLoaded (probe.resultsLog()));

    auto& mainComponent = probe.mainComponent();
    mainComponent.getLogTab().addResult (TestRecord (1000).device ("loop"));
    mainComponent.getTabs().setCurrentTabIndex (1);
    ASSERT_TRUE (TestEnvironment::runPostedMessages());

    auto* notes = dynamic_cast<juce::Label*> (mainComponent.getLogTab().getTable().getListBox().getCellComponent (ResultColumn::notesId, 0));
    ASSERT_NE (notes, nullptr);
    notes->showEditor();
    ASSERT_NE (notes->getCurrentTextEditor(), nullptr);
    notes->getCurrentTextEditor()->setText ("typed, not confirmed");

    const auto archive = probe.resultsLog().getArchiveFile();
    AlertWindows::closeAll();
    app->shutdown();
    app = nullptr;

    const auto restarted = loadLog (archive);
    ASSERT_EQ (restarted->getNumRows(), 1);
    EXPECT_EQ (restarted->getRows()[0]->notes, "typed, not confirmed");
}
