#include "results/LogTableData.h"

#include "core/AppInfo.h"

#include <algorithm>

LogTableData::LogTableData (const juce::File& archiveFileToUse)
    : archiveFile (archiveFileToUse)
{
    buildColumns();

    if (archiveFile.exists())
        loadArchive();
    else
        archiveFile.create();
}

LogTableData::~LogTableData()
{
    // One more try at the end, so that rows kept while saving failed are not lost when the
    // cause has gone meanwhile; nobody is left to be told about a failure now.
    if (unsavedChanges)
    {
        onSaveFailure = nullptr;
        saveArchive();
    }
}

juce::File LogTableData::getDefaultArchiveFile()
{
    return AppInfo::dataFolder().getChildFile ("Log table data archive.xml");
}

int LogTableData::getColumnIndex (int columnId) const
{
    for (int index = 0; index < columns.size(); ++index)
        if (columns.getReference (index).id == columnId)
            return index;

    return -1;
}

void LogTableData::addResult (const RtlResult& result)
{
    rows.add (std::make_unique<RtlResult> (result));
    sortRows (sortColumnIndex, sortForwards);
    saveArchive();
}

void LogTableData::sortRows (int columnIndex, bool forwards)
{
    if (! juce::isPositiveAndBelow (columnIndex, columns.size()))
        return;

    sortColumnIndex = columnIndex;
    sortForwards = forwards;

    // Descending order swaps the comparator's arguments rather than reversing the list.
    const ResultSortComparator comparator { forwards, columns.getReference (columnIndex).lessThan };
    std::sort (rows.begin(), rows.end(), comparator);
}

void LogTableData::deleteRow (int rowIndex)
{
    if (rowExists (rowIndex))
        rows.remove (rowIndex);

    saveArchive();
}

juce::Result LogTableData::clearRows()
{
    rows.clear();
    return saveArchive();
}

void LogTableData::setCellText (int rowIndex, int columnId, const juce::String& text)
{
    const auto column = getColumn (getColumnIndex (columnId));

    if (column.setText != nullptr && rowExists (rowIndex))
        column.setText (rows.getUnchecked (rowIndex), text);

    saveArchive();
}

juce::String LogTableData::getCellText (int rowIndex, int columnIndex) const
{
    if (! rowExists (rowIndex) || ! juce::isPositiveAndBelow (columnIndex, columns.size()))
        return {};

    return columns.getReference (columnIndex).getText (rows.getUnchecked (rowIndex), false);
}

juce::String LogTableData::getCellTextById (int rowIndex, int columnId) const
{
    return getCellText (rowIndex, getColumnIndex (columnId));
}
