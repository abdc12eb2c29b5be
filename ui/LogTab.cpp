/*
 * Builds the Log tab: a results table over the shared LogTableData model, four groups of buttons
 * along the bottom, and a notice over the table until the model has loaded its archive. The
 * constructor hooks the model's load and save callbacks to the tab, and the destructor unhooks
 * them. Each result goes to the model, the table and, as a CSV row, the measurements log. Failures
 * of that log and of archive saves are told once per tab, and clearAwaitingSave adds a message
 * when the save carrying a table clear fails.
 */
#include "ui/LogTab.h"

#include "core/AppInfo.h"
#include "core/DesktopOpener.h"
#include "core/FileReplacement.h"
#include "ui/KeptAsideNotice.h"
#include "ui/TextButtons.h"

namespace
{
// The group is added to parent without handing over ownership, so the returned pointer must be
// kept for as long as the group is shown.
std::unique_ptr<juce::GroupComponent> makeGroup (juce::Component& parent, const char* name, const char* title)
{
    auto group = std::make_unique<juce::GroupComponent> (name, juce::translate (title));
    parent.addAndMakeVisible (*group);
    group->setColour (juce::GroupComponent::outlineColourId, juce::Colour (0xff606060));
    group->setColour (juce::GroupComponent::textColourId, juce::Colour (0xffe0e0e0));
    return group;
}

// Asynchronous, so the caller goes on without waiting for OK.
void tellProblem (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

void openIfExists (const juce::File& fileOrFolder)
{
    if (fileOrFolder.exists())
        openWithDefaultApplication (fileOrFolder);
}

const char* const copyTooltip = "Copy contents of table to clipboard in CSV format";
const char* const exportTooltip = "Export contents of table to a CSV file and open in default app";
const char* const waitingTooltip = "Available once the results log has loaded";

// With no callback the box runs modally and returns true only for OK, so each clear goes ahead
// only after that answer.
bool confirm (const char* title, const char* message)
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, message, "OK", "Cancel", nullptr, nullptr);
}
} // namespace

LogTab::LogTab (LogTableData& resultsModel, ClearableFileLogger& measurementsLog, ClearableFileLogger* debugLog)
    : tableData (resultsModel), measurementsLogger (measurementsLog), debugLogger (debugLog)
{
    // Save outcomes come back with the change number each save covered, which archiveSaveFinished
    // uses to match a save with an earlier clear.
    tableData.onSaveFinished = [this] (const juce::Result& outcome, juce::uint64 changeNumber)
    { archiveSaveFinished (outcome, changeNumber); };

    table = std::make_unique<TableComponent> (tableData);
    // Set only once the table exists, since the callback tells the table first and then the tab.
    tableData.onLoaded = [this]
    {
        table->archiveLoaded();
        archiveLoaded();
    };
    addAndMakeVisible (*table);
    table->setName ("new component");

    logTableGroup = makeGroup (*this, "logTableGroup", "Log Table");
    logFolderGroup = makeGroup (*this, "logFolderGroup", "Folder");
    applicationLogGroup = makeGroup (*this, "applicationLogGroup", "Application Log");
    resultsFileGroup = makeGroup (*this, "resultsFileGroup", "Results File");

    copyButton = makeTextButton (*this, "Copy", copyTooltip, [this]
                                 { copyTableToClipboard(); });
    exportButton = makeTextButton (*this, "Export", exportTooltip, [this]
                                   { exportCsv(); });
    openResultsFileButton = makeTextButton (*this, "Open", "Open measurements results file in external text editor", [this]
                                            { openResultsFile(); });
    openFolderButton = makeTextButton (*this, "Open", "Open folder containing the log file", [this]
                                       { openLogFolder(); });
    clearResultsFileButton = makeTextButton (*this, "Clear", "Empty the measurement results file ", [this]
                                             { clearResultsFile(); });
    clearTableButton = makeTextButton (*this, "Clear", "Clear contents of table", [this]
                                       { clearTable(); });
    openDebugLogButton = makeTextButton (*this, "Open", "Open application debug log in external text editor", [this]
                                         { openDebugLog(); });
    clearDebugLogButton = makeTextButton (*this, "Clear", "Empty the application debug log", [this]
                                          { clearDebugLog(); });
    defaultsButton = makeTextButton (*this, "Defaults", "Reset table layout to default", [this]
                                     { table->resetLayout(); });

    loadingNotice.setComponentID ("loadingNotice");
    loadingNotice.setText (juce::translate ("Loading the results log..."), juce::dontSendNotification);
    loadingNotice.setJustificationType (juce::Justification::centred);
    loadingNotice.setColour (juce::Label::backgroundColourId, juce::Colour (0xe0303030));
    loadingNotice.setColour (juce::Label::textColourId, juce::Colour (0xffe0e0e0));
    // Lets clicks through to the table beneath; it is added hidden, and showLoadState decides when
    // it shows.
    loadingNotice.setInterceptsMouseClicks (false, false);
    addChildComponent (loadingNotice);

    setSize (800, 600);
    showLoadState();

    // A model that loaded before the tab was made is handled here at once instead of through
    // onLoaded.
    if (tableData.isLoaded())
        archiveLoaded();

    // Each new tab appends the CSV header to the measurements log, so the rows that addResult
    // writes follow a header.
    writeToMeasurementsLog (tableData.getCsvHeader());
}

// The model outlives the tab: it must not tell a tab that is gone.
LogTab::~LogTab()
{
    tableData.onSaveFinished = nullptr;
    tableData.onLoaded = nullptr;
}

void LogTab::archiveLoaded()
{
    juce::Logger::writeToLog ("Results archive loaded, the table shows " + juce::String (tableData.getNumRows()) + " rows");
    showLoadState();
    tellOfUnreadableArchive();
}

void LogTab::showLoadState()
{
    // Until loaded, the notice covers the table and Copy and Export are disabled, with tooltips
    // saying why.
    const bool loaded = tableData.isLoaded();
    loadingNotice.setVisible (! loaded);
    copyButton->setEnabled (loaded);
    exportButton->setEnabled (loaded);
    copyButton->setTooltip (juce::translate (loaded ? copyTooltip : waitingTooltip));
    exportButton->setTooltip (juce::translate (loaded ? exportTooltip : waitingTooltip));
}

void LogTab::tellOfUnreadableArchive()
{
    const auto& problem = tableData.getUnreadableArchiveProblem();

    // A kept copy, marked by a File other than the default one, gets the kept-aside notice. With
    // no copy but a problem text, the archive was left in place. With neither, nothing is told.
    if (const auto& kept = tableData.getUnreadableArchiveCopy(); kept != juce::File())
    {
        showKeptAsideNotice ("The results archive", problem, kept, "The table shows what could be read of it, which may be nothing; the whole file is still in the kept copy.");
    }
    else if (problem.isNotEmpty())
    {
        // Not kept aside, so no save may replace it: its failed saves are told here, once.
        archiveProblemShown = true;
        tellProblem ("The results archive could not be read",
                     "The results archive\n" + tableData.getArchiveFile().getFullPathName() + "\ncould not be read (" + problem
                         + ") nor kept aside, so it is left as it is and no save replaces it.\n\n"
                           "The results stay in the table while the program runs.");
    }
}

void LogTab::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The table leaves 8 pixels at the left and top, 10 at the right and 85 below it for the
    // button row.
    table->setBounds (8, 8, w - 18, h - 93);
    loadingNotice.setBounds (table->getBounds().withSizeKeepingCentre (240, 28));

    // Groups are 64 high and start 76 above the bottom; their buttons sit 24 below the group's
    // top, 16 in from its left and 8 apart.
    resultsFileGroup->setBounds (8, h - 76, 168, 64);
    openResultsFileButton->setBounds (24, h - 52, 64, 24);
    clearResultsFileButton->setBounds (96, h - 52, 64, 24);

    applicationLogGroup->setBounds (192, h - 76, 168, 64);
    openDebugLogButton->setBounds (208, h - 52, 64, 24);
    clearDebugLogButton->setBounds (280, h - 52, 64, 24);

    logFolderGroup->setBounds (376, h - 76, 96, 64);
    openFolderButton->setBounds (392, h - 52, 64, 24);

    // The table's group is anchored to the right edge: at width 840 it spans 520 to 832, and its
    // four buttons start at 536, 608, 680 and 752.
    logTableGroup->setBounds (w - 320, h - 76, 312, 64);
    defaultsButton->setBounds (w - 304, h - 52, 64, 24);
    clearTableButton->setBounds (w - 232, h - 52, 64, 24);
    copyButton->setBounds (w - 160, h - 52, 64, 24);
    exportButton->setBounds (w - 88, h - 52, 64, 24);
}

//==============================================================================
void LogTab::addResult (const RtlResult& result)
{
    // The model and the table take the row before the log is written, so a failing log never keeps
    // a result out of the table.
    tableData.addResult (result);
    table->updateContent();

    writeToMeasurementsLog (tableData.getCsvRow (result));
}

void LogTab::storeNoteBeingEdited() { table->storeNoteBeingEdited(); }

void LogTab::writeToMeasurementsLog (const juce::String& line)
{
    // Every failure goes to the application log, but only the first for this tab opens a box.
    const auto written = measurementsLogger.appendLine (line);

    if (written.wasOk())
        return;

    juce::Logger::writeToLog ("Measurements log could not be written, " + written.getErrorMessage());

    if (measurementsLogProblemShown)
        return;

    measurementsLogProblemShown = true;
    tellProblem ("Results could not be added to the measurements log",
                 "The measurements log could not be written, " + written.getErrorMessage()
                     + ".\n\nThe results are still kept in the table and its archive, and every result tries the log again. "
                       "This message is shown once.");
}

void LogTab::copyTableToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (tableData.getCsvText());
}

void LogTab::exportCsv()
{
    // The export goes into the measurements log's folder, under a name built from the current
    // time.
    const auto folder = measurementsLogger.getLogFile().getParentDirectory();
    const auto file = folder.getChildFile (AppInfo::exportFileName (juce::Time::getCurrentTime()));

    // A failed write stops here with nothing to open; a written file that cannot be opened is told
    // with its path so it can still be found.
    if (const auto written = FileReplacement::replaceWithText (file, tableData.getCsvText()); written.failed())
    {
        tellProblem ("The table could not be exported", "Nothing was exported, " + written.getErrorMessage() + ".");
        return;
    }

    if (const auto opened = openWithDefaultApplication (file); opened.failed())
        tellProblem ("The export could not be opened",
                     "The table was exported to\n" + file.getFullPathName() + "\nbut it could not be opened, "
                         + opened.getErrorMessage() + ".");
}

void LogTab::openResultsFile() { openIfExists (measurementsLogger.getLogFile()); }

void LogTab::openLogFolder() { openIfExists (measurementsLogger.getLogFile().getParentDirectory()); }

void LogTab::openDebugLog()
{
    if (debugLogger != nullptr)
        openIfExists (debugLogger->getLogFile());
}

void LogTab::clearResultsFile()
{
    if (! confirm ("Do you really want to clear the measurement results file?",
                   "This will remove your entire history of measurements from the log. This does not affect the table above."))
        return;

    // A failure is told with the logger's own reason.
    if (const auto cleared = measurementsLogger.clear(); cleared.failed())
        tellProblem ("The measurement results file could not be cleared", "It is unchanged, " + cleared.getErrorMessage() + ".");
}

void LogTab::clearTable()
{
    if (! confirm ("Do you really want to clear the log table?",
                   "This will remove your entire history of measurements from the log table. This does not affect the results file."))
        return;

    // The first failure of this run is told by the archive's own message.
    clearAwaitingSave = ClearAwaitingSave { tableData.getChangeNumber() + 1, archiveProblemShown };
    // clearAwaitingSave expects the clear to carry the next change number: with the number at 7,
    // it waits for the first save covering change 8 or later. problemToldBefore records whether
    // the archive's once-only box was already used.
    tableData.clearRows();
    table->updateContent();
}

void LogTab::clearDebugLog()
{
    if (! confirm ("Do you really want to clear the application debug log file?",
                   "This will remove your entire history of debug information"))
        return;

    if (debugLogger != nullptr)
        if (const auto cleared = debugLogger->clear(); cleared.failed())
            tellProblem ("The application debug log could not be cleared", "It is unchanged, " + cleared.getErrorMessage() + ".");
}

void LogTab::archiveSaveFinished (const juce::Result& outcome, juce::uint64 changeNumber)
{
    // Only the first finished save that covers the clear is matched, and then the wait ends; saves
    // of earlier changes pass as ordinary saves. The clear's own message shows only when
    // archiveSaveFailed will stay silent because its box was already shown.
    if (clearAwaitingSave.has_value() && changeNumber >= clearAwaitingSave->changeNumber)
    {
        if (outcome.failed() && clearAwaitingSave->problemToldBefore)
            tellProblem ("The log table could not be cleared in its archive",
                         "The archive still holds the old rows until a save succeeds, " + outcome.getErrorMessage() + ".");

        clearAwaitingSave.reset();
    }

    // Every failure, including one that covered a clear, also goes through the once-only general
    // message.
    if (outcome.failed())
        archiveSaveFailed (outcome.getErrorMessage());
}

void LogTab::archiveSaveFailed (const juce::String& reason)
{
    // The flag is shared with the unreadable-archive case, so a box about that archive is not
    // followed by one about its saves.
    if (archiveProblemShown)
        return;

    archiveProblemShown = true;
    tellProblem ("Results could not be saved",
                 "The results table could not be written to its archive, " + reason
                     + ".\n\nThe results stay in the table while the program runs, and every change tries to save them again. "
                       "This message is shown once.");
}
