/*
 * Tests the column catalogue that LogTableData builds: its order, ids, short titles, widths,
 * default visibility and descriptions. It also checks the answer given for indexes and ids outside
 * the catalogue. Columns are read by index through getColumn, and ids are mapped to indexes
 * through getColumnIndex. Ids 11 and 12 are absent and some later ids sit early in the order, so
 * an id is not an index plus one.
 */
#include "ResultsTestSupport.h"
#include "results/LogTableData.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// data is declared after folder, so folder exists before its archive path is handed to
// LogTableData.
class ColumnCatalogue : public testing::Test
{
protected:
    ScratchFolder folder;
    // Constructing the log builds its columns; no test calls buildColumns first except to check
    // that a rebuild changes nothing.
    LogTableData data { folder.archive() };
};

struct ExpectedHeading
{
    int id;
    const char* shortTitle;
    int width;
    bool visibleByDefault;
};

// In catalogue order; the full titles are checked through the CSV header.
const ExpectedHeading expectedHeadings[] = {
    { 1, "Date/Time", 121, true },
    { 2, "Type", 101, true },
    { 3, "Device", 135, true },
    { 4, "Meas Type", 58, false },
    { 5, "Inp Ch", 35, false },
    { 6, "SR", 50, true },
    { 7, "Bits", 20, false },
    { 8, "Buffer", 50, true },
    { 9, "Rep In Lat", 53, false },
    { 10, "Rep Out Lat", 63, false },
    { 29, "OSX In Dev Lat", 71, false },
    { 30, "OSX Out Dev Lat", 81, false },
    { 13, "OSX In Safety", 81, false },
    { 14, "OSX Out Safety", 81, false },
    { 35, "OSX In Buf", 81, false },
    { 36, "OSX Out Buf", 91, false },
    { 15, "OSX In StrmLat", 81, false },
    { 16, "OSX Out StrmLat", 91, false },
    { 17, "Rep RTL", 50, true },
    { 18, "Meas RTL", 57, true },
    { 19, "Meas RTL (ms)", 81, true },
    { 20, "Return", 50, true },
    { 21, "Noise", 50, true },
    { 22, "Correlation", 65, true },
    { 23, "Valid", 50, true },
    { 32, "Device Restarted", 50, true },
    { 33, "Device Stopped", 50, true },
    { 34, "Device Error", 50, true },
    { 24, "Suspect", 50, true },
    { 25, "Glitch", 50, true },
    { 26, "Num Ins", 46, false },
    { 27, "Num Outs", 56, false },
    { 28, "Num I/O", 46, false },
    { 31, "Notes", 200, true },
    { 37, "Ext", 50, true },
};

// The values a default-constructed ResultColumn holds. getColumn must return exactly these for an
// index it does not have.
void expectIsDefaultColumn (const ResultColumn& column)
{
    EXPECT_EQ (column.id, -1);
    EXPECT_TRUE (column.title.isEmpty());
    EXPECT_TRUE (column.shortTitle.isEmpty());
    EXPECT_TRUE (column.description.isEmpty());
    EXPECT_EQ (column.width, 0);
    EXPECT_TRUE (column.visibleByDefault);
    EXPECT_TRUE (column.sortable);
    EXPECT_EQ (column.getText, nullptr);
    EXPECT_EQ (column.setText, nullptr);
    EXPECT_EQ (column.lessThan, nullptr);
}
} // namespace

// The order is not by id: for example, ids 29 and 30 come straight after id 10, and id 31 (Notes)
// is second to last.
TEST_F (ColumnCatalogue, HoldsTheThirtyFiveColumnsInOrder)
{
    ASSERT_EQ (data.getNumColumns(), (int) std::size (expectedHeadings));

    for (int index = 0; index < data.getNumColumns(); ++index)
    {
        SCOPED_TRACE (index);
        const auto& expected = expectedHeadings[index];
        const auto column = data.getColumn (index);
        EXPECT_EQ (column.id, expected.id);
        EXPECT_EQ (column.shortTitle, expected.shortTitle);
        EXPECT_EQ (column.width, expected.width);
        EXPECT_EQ (column.visibleByDefault, expected.visibleByDefault);
    }
}

TEST_F (ColumnCatalogue, Invariants)
{
    std::set<int> ids;
    int visible = 0;

    for (const auto& column : data.getColumns())
    {
        SCOPED_TRACE (column.id);
        EXPECT_TRUE (ids.insert (column.id).second) << "duplicate id";
        visible += column.visibleByDefault ? 1 : 0;

        EXPECT_GT (column.width, 0);
        EXPECT_NE (column.getText, nullptr);
        EXPECT_NE (column.lessThan, nullptr);

        // Notes is the only column that can be edited, through setText, and the only one that
        // cannot be sorted.
        const bool isNotes = column.id == 31;
        EXPECT_EQ (column.setText != nullptr, isNotes);
        EXPECT_EQ (column.sortable, ! isNotes);
    }

    std::set<int> expectedIds;

    // Ids 1 to 37 without 11 and 12 leave 35 ids, one for each column.
    for (int id = 1; id <= 37; ++id)
        if (id != 11 && id != 12)
            expectedIds.insert (id);

    EXPECT_EQ (ids, expectedIds);
    // Counting the true entries in expectedHeadings gives 19.
    EXPECT_EQ (visible, 19);
}

TEST_F (ColumnCatalogue, IndexOutsideTheCatalogueGivesTheDefaultColumn)
{
    // -1 and 35 lie just outside the valid indexes 0 to 34.
    for (int index : { -1, 35, 1000 })
    {
        SCOPED_TRACE (index);
        expectIsDefaultColumn (data.getColumn (index));
    }

    // Confirms that the default constructor itself gives these values, so the checks above compare
    // against them.
    expectIsDefaultColumn (ResultColumn());
}

// Ids 1 to 10 fill indexes 0 to 9, so id 29 lands at 10. Id 32 follows ids 1 to 10 and fifteen
// more entries, which puts it at 25, and id 37 is last at 34.
TEST_F (ColumnCatalogue, LooksUpIdsAndIndexes)
{
    EXPECT_EQ (data.getColumnIndex (11), -1);
    EXPECT_EQ (data.getColumnIndex (12), -1);
    EXPECT_EQ (data.getColumnIndex (0), -1);
    EXPECT_EQ (data.getColumnIndex (1), 0);
    EXPECT_EQ (data.getColumnIndex (29), 10);
    EXPECT_EQ (data.getColumnIndex (32), 25);
    EXPECT_EQ (data.getColumnIndex (37), 34);
}

TEST_F (ColumnCatalogue, BuildingAgainGivesTheSameColumns)
{
    const auto before = data.getCsvHeader();
    // A second build must replace the columns, not append to them. Otherwise the count would reach
    // 70 and the header would change.
    data.buildColumns();

    EXPECT_EQ (data.getNumColumns(), 35);
    EXPECT_EQ (data.getCsvHeader(), before);
}

TEST_F (ColumnCatalogue, TitleGoesToCsvWhileShortTitleGoesToTheTable)
{
    // Id 19 is the one column whose long and short titles differ only in their first word, which
    // makes it a plain check that each title goes to its own place.
    const auto index = data.getColumnIndex (19);
    EXPECT_EQ (data.getColumn (index).title, "Measured RTL (ms)");
    EXPECT_EQ (data.getColumn (index).shortTitle, "Meas RTL (ms)");
}

TEST_F (ColumnCatalogue, Descriptions)
{
    const std::pair<int, const char*> cases[] = {
        { 1, "Date/Time" },
        { 6, "Sample rate (Hz)" },
        { 29, "Device latency reported by CoreAudio for the input excluding the buffer size (in samples) - this is just one sub-component of the overall input latency" },
        { 30, "Device latency reported by CoreAudio for the output excluding the buffer size (in samples) - this is just one sub-component of the overall output latency" },
        { 13, "Safety offset reported by CoreAudio for the input (in samples) - this is just one sub-component of the overall input latency" },
        { 14, "Safety offset reported by CoreAudio for the output (in samples) - this is just one sub-component of the overall output latency" },
        { 35, "Buffer frame size reported by CoreAudio for the input (in samples) - this is just one sub-component of the overall input latency" },
        { 36, "Buffer frame size reported by CoreAudio for the output (in samples) - this is just one sub-component of the overall output latency" },
        { 15, "Stream latency reported by CoreAudio for the input (in samples) - this is just one sub-component of the overall input latency" },
        { 16, "Stream latency reported by CoreAudio for the output (in samples) - this is just one sub-component of the overall output latency" },
        { 22, "This factor indicates how well the returned signal matches the test signal at the measured RTL offset" },
        { 32, "Device restarted during measurement (perhaps due to a change in device settings)" },
        { 24, "Suspect result (too different from reported RTL)" },
        { 28, "Number of active inputs & outputs" },
        { 31, "User notes/comments (double-click to edit)" },
        { 37, "Extended mode measurement" },
    };

    for (const auto& [id, description] : cases)
        EXPECT_EQ (data.getColumn (data.getColumnIndex (id)).description, description) << "id " << id;
}
