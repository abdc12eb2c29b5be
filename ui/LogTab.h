#pragma once

#include "core/ClearableFileLogger.h"
#include "results/LogTableData.h"
#include "ui/TableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The "Log" tab: the results table, the measurements log, and the buttons that open,
    clear, copy and export them. */
class LogTab final : public juce::Component
{
public:
    /** Shows and changes the given results model, and adds each result's line to its
        measurements log. The debug log, when there is one, is what the "Application Log"
        buttons open and empty. */
    LogTab (LogTableData& resultsModel, ClearableFileLogger& measurementsLog, ClearableFileLogger* debugLog);
    ~LogTab() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** Adds a result to the table and its archive, and its line to the measurements log. */
    void addResult (const RtlResult& result);

    /** Stores a note still in its editor, as the editor's loss of focus would. */
    void storeNoteBeingEdited();

    void copyTableToClipboard();
    void exportCsv();
    void openResultsFile();
    void openLogFolder();
    void clearResultsFile();
    void clearTable();
    void openDebugLog();
    void clearDebugLog();

    //==============================================================================
    TableComponent& getTable() noexcept { return *table; }

    /** The file of the measurements log, one CSV line per result. */
    juce::File getMeasurementsLogFile() const { return measurementsLogger.getLogFile(); }

    const juce::GroupComponent& getLogTableGroup() const noexcept { return *logTableGroup; }
    juce::TextButton& getDefaultsButton() noexcept { return *defaultsButton; }
    juce::TextButton& getClearTableButton() noexcept { return *clearTableButton; }
    juce::TextButton& getCopyButton() noexcept { return *copyButton; }
    juce::TextButton& getExportButton() noexcept { return *exportButton; }
    juce::TextButton& getClearResultsFileButton() noexcept { return *clearResultsFileButton; }
    juce::TextButton& getClearDebugLogButton() noexcept { return *clearDebugLogButton; }

private:
    LogTableData& tableData;
    ClearableFileLogger& measurementsLogger;
    std::unique_ptr<TableComponent> table;
    std::unique_ptr<juce::GroupComponent> logTableGroup, logFolderGroup, applicationLogGroup, resultsFileGroup;
    std::unique_ptr<juce::TextButton> copyButton, exportButton, openResultsFileButton, openFolderButton,
        clearResultsFileButton, clearTableButton, openDebugLogButton, clearDebugLogButton, defaultsButton;
    ClearableFileLogger* const debugLogger;

    /** Says that the archive is still being read; "Copy" and "Export" wait until it is
        in, as they would give only part of the table. */
    juce::Label loadingNotice;
    void showLoadState();
    void archiveLoaded();

    void archiveSaveFinished (const juce::Result& outcome, juce::uint64 changeNumber);

    /** Tells the user of an archive that could not be read and was kept aside. */
    void tellOfUnreadableArchive();

    /** Tells the user, the first time in this run only, that the archive could not be saved. */
    void archiveSaveFailed (const juce::String& reason);

    /** Appends a line to the measurements log; tells the user, the first time in this run
        only, that it could not be written. */
    void writeToMeasurementsLog (const juce::String& line);

    bool archiveProblemShown = false;
    bool measurementsLogProblemShown = false;

    /** A clear of the table whose save has not ended yet: the change that clears it, and
        whether the user had already been told of a failed save then (the first failure
        of a run is told by the archive's own message). */
    struct ClearAwaitingSave
    {
        juce::uint64 changeNumber;
        bool problemToldBefore;
    };

    std::optional<ClearAwaitingSave> clearAwaitingSave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogTab)
};
