#include "results/LogTableData.h"

#include "core/AppInfo.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

LogTableData::LogTableData (const juce::File& archiveFileToUse)
    : archiveFile (archiveFileToUse),
      saver (archiveFileToUse,
             writeArchiveText,
             [this] (const ArchiveSaver::Outcome& outcome)
             { saveFinished (outcome); })
{
    buildColumns();

    if (archiveFile.exists())
        startLoad();
    else
        archiveFile.create();
}

LogTableData::~LogTableData()
{
    // Nobody is left to be told about a failure now.
    onSaveFinished = nullptr;
    onLoaded = nullptr;
    finishSaving();
}

juce::File LogTableData::getDefaultArchiveFile()
{
    return AppInfo::dataFolder().getChildFile (AppInfo::archiveFileName);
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
    auto row = std::make_shared<const RtlResult> (result);

    if (rowsInSortOrder)
    {
        // The other rows are in order: the new one only needs its place, found in
        // logarithmic time, rather than a sort of them all.
        const ResultSortComparator comparator { sortForwards, columns.getReference (sortColumnIndex).lessThan };
        const auto place = std::upper_bound (rows.begin(), rows.end(), row, comparator);
        rows.insert (place, std::move (row));
    }
    else
    {
        rows.push_back (std::move (row));
        sortRows (sortColumnIndex, sortForwards);
    }

    saveArchive();
}

void LogTableData::sortRows (int columnIndex, bool forwards)
{
    if (! juce::isPositiveAndBelow (columnIndex, columns.size()))
        return;

    // A click on a header sorts twice by the same column and direction: the rows are in
    // that order already.
    if (rowsInSortOrder && columnIndex == sortColumnIndex && forwards == sortForwards)
        return;

    sortColumnIndex = columnIndex;
    sortForwards = forwards;

    // Descending order swaps the comparator's arguments rather than reversing the list.
    const auto& column = columns.getReference (columnIndex);
    const ResultSortComparator comparator { forwards, column.lessThan };

    if (column.sortTextField != nullptr)
        sortByDistinctTexts (column.sortTextField, comparator);
    else
        std::sort (rows.begin(), rows.end(), comparator);

    rowsInSortOrder = true;
}

void LogTableData::sortByDistinctTexts (juce::String RtlResult::*field, const ResultSortComparator& comparator)
{
    // A natural comparison of two texts costs far more than a hash: a log holds few device
    // names among many rows, so the comparator orders one row of each distinct text, and
    // the rows then go where their texts go.
    std::unordered_map<juce::String, size_t> textNumbers;
    std::vector<SharedResult> firstRowOfText;
    std::vector<size_t> textOfRow;
    textOfRow.reserve (rows.size());

    for (const auto& row : rows)
    {
        const auto [entry, isNew] = textNumbers.try_emplace ((*row).*field, firstRowOfText.size());

        if (isNew)
            firstRowOfText.push_back (row);

        textOfRow.push_back (entry->second);
    }

    std::vector<size_t> textOrder (firstRowOfText.size());
    std::iota (textOrder.begin(), textOrder.end(), size_t { 0 });
    std::sort (textOrder.begin(), textOrder.end(), [&] (size_t a, size_t b)
               { return comparator (firstRowOfText[a], firstRowOfText[b]); });

    // Texts the comparator finds equivalent share a place, as their rows are equivalent too.
    std::vector<size_t> placeOfText (textOrder.size());
    size_t numPlaces = 0;

    for (size_t i = 0; i < textOrder.size(); ++i)
    {
        if (i == 0 || comparator (firstRowOfText[textOrder[i - 1]], firstRowOfText[textOrder[i]]))
            ++numPlaces;

        placeOfText[textOrder[i]] = numPlaces - 1;
    }

    // Each place's rows start after the rows of all earlier places.
    std::vector<size_t> nextRowOfPlace (numPlaces + 1, 0);

    for (const auto text : textOfRow)
        ++nextRowOfPlace[placeOfText[text] + 1];

    std::partial_sum (nextRowOfPlace.begin(), nextRowOfPlace.end(), nextRowOfPlace.begin());

    std::vector<SharedResult> sorted (rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
        sorted[nextRowOfPlace[placeOfText[textOfRow[i]]]++] = std::move (rows[i]);

    rows.swap (sorted);
}

void LogTableData::deleteRow (int rowIndex)
{
    if (rowExists (rowIndex))
        rows.erase (rows.begin() + rowIndex);

    saveArchive();
}

void LogTableData::clearRows()
{
    if (! loaded)
        clearedWhileLoading = true;

    rows.clear();
    rowsInSortOrder = true;
    saveArchive();
}

void LogTableData::setCellText (int rowIndex, int columnId, const juce::String& text)
{
    const auto column = getColumn (getColumnIndex (columnId));

    if (column.setText != nullptr && rowExists (rowIndex))
    {
        // A snapshot being saved may hold the row: the edit goes into a new record.
        auto edited = std::make_shared<RtlResult> (*rows[(size_t) rowIndex]);
        column.setText (edited.get(), text);
        rows[(size_t) rowIndex] = std::move (edited);
        rowsInSortOrder = false;
    }

    saveArchive();
}

juce::String LogTableData::getCellText (int rowIndex, int columnIndex) const
{
    if (! rowExists (rowIndex) || ! juce::isPositiveAndBelow (columnIndex, columns.size()))
        return {};

    return columns.getReference (columnIndex).getText (rows[(size_t) rowIndex].get(), false);
}

juce::String LogTableData::getCellTextById (int rowIndex, int columnId) const
{
    return getCellText (rowIndex, getColumnIndex (columnId));
}

//==============================================================================
void LogTableData::saveArchive()
{
    ++changeNumber;
    saveAskedFor = true;
    snapshotCall.trigger();
}

void LogTableData::handOverSnapshot()
{
    if (! loaded || ! saveAskedFor)
        return;

    saveAskedFor = false;

    ArchiveSnapshot snapshot;
    snapshot.headerState = headerState;
    snapshot.changeNumber = changeNumber;
    snapshot.rows = rows;

    saver.save (std::move (snapshot));
}

bool LogTableData::finishSaving (int stallLimitMilliseconds)
{
    // Rows kept while saving failed are not lost when the cause has gone meanwhile.
    if (lastSaveFailed && ! saveAskedFor)
        saveArchive();

    const bool loadEnded = endLoad (stallLimitMilliseconds);
    handOverSnapshot();
    const bool written = saver.waitUntilWritten (stallLimitMilliseconds);
    handOnSaveOutcomes();
    return loadEnded && written;
}

void LogTableData::saveFinished (const ArchiveSaver::Outcome& outcome)
{
    {
        const std::lock_guard<std::mutex> guard (outcomesLock);
        outcomes.push_back (outcome);
    }

    outcomesCall.trigger();
}

void LogTableData::handOnSaveOutcomes()
{
    std::vector<ArchiveSaver::Outcome> finished;
    {
        const std::lock_guard<std::mutex> guard (outcomesLock);
        finished.swap (outcomes);
    }

    for (const auto& outcome : finished)
    {
        lastSaveFailed = outcome.result.failed();

        if (onSaveFinished != nullptr)
            onSaveFinished (outcome.result, outcome.changeNumber);
    }
}
