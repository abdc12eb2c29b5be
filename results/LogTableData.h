#pragma once

#include "core/DeferredCall.h"
#include "core/SafeXml.h"
#include "engine/RtlResult.h"
#include "results/ArchiveSaver.h"
#include "results/ResultColumn.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

/** The results log: every logged measurement in display order, the catalogue of the 35
    result columns, and the saved layout of the results table.

    It reads its XML archive on a thread of its own from the moment it is made, and takes
    the rows in on the message thread once they are read; meanwhile it starts empty and
    keeps what the user does (see takeInArchive). It has the archive rewritten after every
    change, on another thread (see ArchiveSaver). It also renders the log as CSV text.
    Message thread only.
*/
class LogTableData final
{
public:
    /** Starts to read the archive when the file exists, and creates it empty otherwise. */
    explicit LogTableData (const juce::File& archiveFileToUse = getDefaultArchiveFile());

    /** Ends a load still under way (see finishSaving()) and writes every change that the
        archive lacks. */
    ~LogTableData();

    /** The archive (AppInfo::archiveFileName) in the folder of the program's logs. */
    static juce::File getDefaultArchiveFile();

    //==============================================================================
    /** Fills the catalogue with the 35 result columns (done once by the constructor). */
    void buildColumns();

    const juce::Array<ResultColumn>& getColumns() const noexcept { return columns; }
    /** A copy of the column at a catalogue index; the empty default column outside 0 to 34. */
    ResultColumn getColumn (int columnIndex) const { return columns[columnIndex]; }

    int getNumColumns() const noexcept { return columns.size(); }
    /** The catalogue index of the first column with that id, or -1. */
    int getColumnIndex (int columnId) const;

    //==============================================================================
    /** Puts a copy of the result in its place under the current sort, and saves. */
    void addResult (const RtlResult& result);

    /** Makes a catalogue column and direction the current sort and reorders the rows;
        an index outside the catalogue changes nothing. Does not save. */
    void sortRows (int columnIndex, bool forwards);

    /** Removes a row when it exists; saves in every case. */
    void deleteRow (int rowIndex);

    /** Removes every row, those of a load still under way too; saves. */
    void clearRows();

    /** Stores an edited text through the setter of the column with that id (only the
        notes have one) when the row exists; saves in every case. */
    void setCellText (int rowIndex, int columnId, const juce::String& text);

    /** The display text of a cell; empty for a missing row or column. */
    juce::String getCellText (int rowIndex, int columnIndex) const;
    juce::String getCellTextById (int rowIndex, int columnId) const;

    int getNumRows() const noexcept { return (int) rows.size(); }
    const std::vector<SharedResult>& getRows() const noexcept { return rows; }

    int getSortColumnIndex() const noexcept { return sortColumnIndex; }
    bool isSortedForwards() const noexcept { return sortForwards; }

    //==============================================================================
    /** Reads a stored header layout with the safe reader's bounds, the largest far above
        any layout of ours (about 2 KB): the one judgement of a stored layout, which the
        archive's reader and the table both use. */
    static SafeXml::Reading readHeaderLayout (const juce::String& layoutText);

    /** Has the whole archive rewritten from the header layout and the rows. The message
        loop hands one snapshot of them to the saving thread for all the saves asked for
        in one round (a click on a header asks three times), and nothing is saved before
        the rows of the archive are in. A failed save leaves the old archive whole and the
        rows as they are; it writes a debug-log line, and the next save tries again. */
    void saveArchive();

    /** Writes every change that the archive lacks, those of a failed save too, and waits
        until it is written; the outcomes are handed on before it returns. Returns false only when a save made no
        progress for the given time, or the load that the save needs read no row for it.

        A load still under way ends first. When nothing changed meanwhile it stops at the
        next row, and the log takes nothing in and writes nothing from then on, as the
        archive already holds everything; otherwise the rows are read to the end, so that
        the changes are saved with all of them. A load that reads no row for the given time
        (a file system that hangs) is given up: its thread is left to end on its own. */
    bool finishSaving (int stallLimitMilliseconds = std::numeric_limits<int>::max());

    /** Told on the message thread how each save ended, and the number of the last change
        that it holds (see getChangeNumber()). */
    std::function<void (const juce::Result& outcome, juce::uint64 changeNumber)> onSaveFinished; // NOLINT(misc-non-private-member-variables-in-classes): a callback its owner sets

    /** Counts the changes asked to be saved; a save that holds a change holds every
        earlier one too. */
    juce::uint64 getChangeNumber() const noexcept { return changeNumber; }

    /** True while the archive lacks a change because its last save failed. */
    bool lacksChanges() const noexcept { return lastSaveFailed; }

    /** False while the rows of the archive are still being read. */
    bool isLoaded() const noexcept { return loaded; }

    /** Told on the message thread once the rows of the archive are in (see takeInArchive). */
    std::function<void()> onLoaded; // NOLINT(misc-non-private-member-variables-in-classes): a callback its owner sets

    const juce::File& getArchiveFile() const noexcept { return archiveFile; }

    /** The copy of an archive that could not be read, which loading kept aside before
        the first save replaces the archive; a File() when there was none. */
    const juce::File& getUnreadableArchiveCopy() const noexcept { return unreadableArchiveCopy; }
    /** Why the archive kept aside could not be read. */
    const juce::String& getUnreadableArchiveProblem() const noexcept { return unreadableArchiveProblem; }

    /** Writes the archive's text of a snapshot to the output, in the form that
        juce::XmlElement::writeTo gives, piece by piece as it is made; every row written
        moves the progress on. It stops early once the output fails. */
    static void writeArchiveText (const ArchiveSnapshot& snapshot, ArchiveSaver::Progress& progress, const FileReplacement::Output& output);

    //==============================================================================
    /** The quoted titles of all 35 columns, separated by ", ". */
    juce::String getCsvHeader() const;

    /** The CSV line of a result, which need not be one of the rows. */
    juce::String getCsvRow (const RtlResult& result) const;

    /** The header line and one line per row in the current order, joined by "\n". */
    juce::String getCsvText() const;

    //==============================================================================
    /** What an archive held, read on any thread. */
    struct ArchiveContents
    {
        bool readable = true;
        juce::String problem;
        /** Whether an unreadable archive could be kept aside as it was read, and its copy. */
        bool keptAside = true;
        juce::File keptCopy;
        bool hasHeader = false;
        juce::String headerState;
        bool hasRows = false;
        std::vector<SharedResult> rows;
        /** The read was asked to stop before the end: what it holds is not the archive. */
        bool stopped = false;
    };

    /** Reads the archive as a stream, on any thread, making each row as its element
        ends, and keeps the file aside when it cannot be read. Counts each row read into
        rowsRead, when given, and looks at the flag as each row ends, returning at once,
        stopped, once it is set. */
    static ArchiveContents readArchive (const juce::File& archive,
                                        const std::atomic<bool>& stopRequested,
                                        std::atomic<juce::uint64>* rowsRead = nullptr);

    //==============================================================================
    /** The results table's header layout, as juce::TableHeaderComponent::toString gives
        it; the table view replaces it when the user changed the layout, and then calls
        saveArchive(). While the archive loads it stays empty until the user changes the
        layout. */
    const juce::String& getHeaderState() const noexcept { return headerState; }
    void setHeaderState (const juce::String& layout) { headerState = layout; }

private:
    /** Orders row pointers by one column, ascending or descending. */
    struct ResultSortComparator
    {
        bool forwards;
        ResultColumn::Comparator lessThan;

        bool operator() (const SharedResult& a, const SharedResult& b) const
        {
            return forwards ? lessThan (a.get(), b.get()) : lessThan (b.get(), a.get());
        }
    };

    /** What the loader thread shares with the log. The thread holds it too, so that a load
        given up at a quit can end after the log has gone. */
    struct BackgroundLoad
    {
        std::atomic<bool> stopRequested { false };
        /** The load moves on as long as this grows. */
        std::atomic<juce::uint64> rowsRead { 0 };
        std::mutex lock;
        std::condition_variable ended;
        std::unique_ptr<ArchiveContents> contents;
        bool hasEnded = false;
        /** Set once the log no longer waits for the thread, which then tells nobody. */
        bool givenUp = false;
    };

    static ArchiveContents readArchiveContents (const juce::File& archive, const std::atomic<bool>& stopRequested, std::atomic<juce::uint64>* rowsRead);
    void sortByDistinctTexts (juce::String RtlResult::*field, const ResultSortComparator& comparator);
    void takeInArchive (ArchiveContents contents);
    void startLoad();
    void takeInBackgroundLoad();
    /** False when the load was given up while the changes still need its rows. */
    bool endLoad (int stallLimitMilliseconds);
    /** Waits for the loader's end as long as it reads rows; false once it read none for
        the given time. */
    bool waitForLoader (int stallLimitMilliseconds);
    void handOverSnapshot();
    void saveFinished (const ArchiveSaver::Outcome& outcome);
    void handOnSaveOutcomes();
    bool rowExists (int rowIndex) const noexcept { return juce::isPositiveAndBelow (rowIndex, getNumRows()); }

    std::vector<SharedResult> rows;
    juce::Array<ResultColumn> columns;
    juce::String headerState;
    juce::File archiveFile;
    int sortColumnIndex = 0;
    bool sortForwards = true;

    /** True while the rows stand in the order of the current sort, so that a new row
        only needs to find its place. */
    bool rowsInSortOrder = true;

    juce::String unreadableArchiveProblem;
    juce::File unreadableArchiveCopy;

    juce::uint64 changeNumber = 0;
    bool saveAskedFor = false;
    DeferredCall snapshotCall { [this]
                                { handOverSnapshot(); } };

    std::mutex outcomesLock;
    std::vector<ArchiveSaver::Outcome> outcomes;
    DeferredCall outcomesCall { [this]
                                { handOnSaveOutcomes(); } };

    /** Set while the archive lacks a change because its save failed. */
    bool lastSaveFailed = false;

    bool loaded = true;
    /** Set by a Clear while the archive loads: its rows are not taken in. */
    bool clearedWhileLoading = false;
    std::shared_ptr<BackgroundLoad> load;
    std::thread loader;
    DeferredCall loadedCall { [this]
                              { takeInBackgroundLoad(); } };

    /** Last, so that its thread has ended before anything that it reports to goes. */
    ArchiveSaver saver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogTableData)
};
