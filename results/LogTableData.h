#pragma once

#include "engine/RtlResult.h"
#include "results/ResultColumn.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The results log: every logged measurement in display order, the catalogue of the 35
    result columns, and the saved layout of the results table.

    It loads itself from its XML archive when it is made and rewrites the archive after
    every change. It also renders the log as CSV text. Message thread only.
*/
class LogTableData final
{
public:
    /** Loads the archive when the file exists and creates it empty otherwise. */
    explicit LogTableData (const juce::File& archiveFileToUse = getDefaultArchiveFile());
    ~LogTableData();

    /** "Log table data archive.xml" in the folder of the program's logs. */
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

    int getColumnId (int columnIndex) const { return getColumn (columnIndex).id; }
    juce::String getColumnShortTitle (int columnIndex) const { return getColumn (columnIndex).shortTitle; }
    juce::String getColumnDescription (int columnIndex) const { return getColumn (columnIndex).description; }
    int getColumnWidth (int columnIndex) const { return getColumn (columnIndex).width; }
    bool isColumnVisibleByDefault (int columnIndex) const { return getColumn (columnIndex).visibleByDefault; }
    bool isColumnSortable (int columnIndex) const { return getColumn (columnIndex).sortable; }

    //==============================================================================
    /** Appends a copy of the result, sorts by the current column and direction, saves. */
    void addResult (const RtlResult& result);

    /** Makes a catalogue column and direction the current sort and reorders the rows;
        an index outside the catalogue changes nothing. Does not save. */
    void sortRows (int columnIndex, bool forwards);

    /** Removes a row when it exists; saves in every case. */
    void deleteRow (int rowIndex);

    /** Removes every row; saves, and returns how the save went. */
    juce::Result clearRows();

    /** Stores an edited text through the setter of the column with that id (only the
        notes have one) when the row exists; saves in every case. */
    void setCellText (int rowIndex, int columnId, const juce::String& text);

    /** The display text of a cell; empty for a missing row or column. */
    juce::String getCellText (int rowIndex, int columnIndex) const;
    juce::String getCellTextById (int rowIndex, int columnId) const;

    int getNumRows() const noexcept { return rows.size(); }
    const juce::OwnedArray<RtlResult>& getRows() const noexcept { return rows; }

    int getSortColumnIndex() const noexcept { return sortColumnIndex; }
    bool isSortedForwards() const noexcept { return sortForwards; }

    //==============================================================================
    /** Far above any archive of ours: a row takes about 1.2 KB. */
    static constexpr juce::int64 maximumArchiveBytes = juce::int64 { 64 } * 1024 * 1024;
    /** Far above any table layout of ours, which takes about 2 KB. */
    static constexpr juce::int64 maximumHeaderStateBytes = juce::int64 { 64 } * 1024;

    /** Rewrites the whole archive from the header layout and the rows. A failure leaves
        the old archive whole and the rows as they are: it writes one debug-log line and
        calls onSaveFailure with the reason, and the next save tries again. */
    juce::Result saveArchive();

    /** Told the reason each time a save of the archive fails. */
    std::function<void (const juce::String& reason)> onSaveFailure;

    const juce::File& getArchiveFile() const noexcept { return archiveFile; }

    /** The copy of an archive that could not be read, which loading kept aside before
        the first save replaces the archive; a File() when there was none. */
    const juce::File& getUnreadableArchiveCopy() const noexcept { return unreadableArchiveCopy; }
    /** Why the archive kept aside could not be read. */
    const juce::String& getUnreadableArchiveProblem() const noexcept { return unreadableArchiveProblem; }

    /** The archive's "ROW" element of a result. */
    static std::unique_ptr<juce::XmlElement> createXmlForResult (const RtlResult& result);

    /** A result read from an archive row; absent attributes take the archive's defaults. */
    static std::unique_ptr<RtlResult> createResultFromXml (const juce::XmlElement& rowElement);

    //==============================================================================
    /** The quoted titles of all 35 columns, separated by ", ". */
    juce::String getCsvHeader() const;

    /** The CSV line of a result, which need not be one of the rows. */
    juce::String getCsvRow (const RtlResult& result) const;

    /** The header line and one line per row in the current order, joined by "\n". */
    juce::String getCsvText() const;

    //==============================================================================
    /** The results table's header layout, as juce::TableHeaderComponent::toString gives
        it; the table view replaces it and then calls saveArchive(). */
    juce::String headerState;

private:
    /** Orders row pointers by one column, ascending or descending. */
    struct ResultSortComparator
    {
        bool forwards;
        ResultColumn::Comparator lessThan;

        bool operator() (const RtlResult* a, const RtlResult* b) const
        {
            return forwards ? lessThan (a, b) : lessThan (b, a);
        }
    };

    void loadArchive();
    void setUnreadableArchiveAside (const juce::String& problem);
    juce::Result finishSave (const juce::Result& written);
    bool rowExists (int rowIndex) const noexcept { return juce::isPositiveAndBelow (rowIndex, rows.size()); }

    juce::OwnedArray<RtlResult> rows;
    juce::Array<ResultColumn> columns;
    juce::File archiveFile;
    int sortColumnIndex = 0;
    bool sortForwards = true;

    /** Set when the archive held something that could not be read and no copy of it could
        be kept aside at load: saves try again, and replace nothing until one is kept. */
    bool unreadableArchivePending = false;
    juce::String unreadableArchiveProblem;
    juce::File unreadableArchiveCopy;

    /** Set while the rows hold changes that the archive lacks because a save failed. */
    bool unsavedChanges = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogTableData)
};
