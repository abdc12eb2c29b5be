/*
 * Checks the results table model against a scratch archive: creating a missing archive, which
 * calls save, and the text of cells. The fixture sets a backwards sort by index 0 and then adds
 * results at 1000, 2000 and 3000 ms, so the rows read "third second first". forgetArchive waits
 * for pending saves and then deletes the archive. archiveWasWritten waits again and looks for a
 * non-empty file. Together they show whether the single call between them saved.
 */
#include "results/LogTableData.h"
#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A model with three rows, newest first, whose archive can be watched for rewrites. */
class LogTableModel : public testing::Test
{
protected:
    LogTableModel()
    {
        data.sortRows (0, false);

        for (auto [note, time] : { std::pair { "first", 1000 }, std::pair { "second", 2000 }, std::pair { "third", 3000 } })
            data.addResult (TestRecord (time).notes (note));
    }

    /** Removes the archive once the saves asked for so far are written, so that its
        reappearance shows that the model saved. */
    void forgetArchive()
    {
        // The wait must come before the delete. A save still pending could otherwise recreate the
        // file afterwards and make the next check pass without a new save.
        ASSERT_TRUE (data.finishSaving());
        ASSERT_TRUE (folder.archive().deleteFile());
    }

    bool archiveWasWritten()
    {
        // The wait's own result is not checked here. If no save rewrote the file after
        // forgetArchive, getSize gives 0 and the answer is false.
        data.finishSaving();
        return folder.archive().getSize() > 0;
    }

    juce::String notesInOrder() const
    {
        juce::StringArray names;

        for (const auto& row : data.getRows())
            names.add (row->notes);

        return names.joinIntoString (" ");
    }

    ScratchFolder folder;
    // Declared after folder, so the folder exists before the model opens its archive and is
    // removed only after the model is destroyed.
    LogTableData data { folder.archive() };
};
} // namespace

TEST (LogTableDataConstruction, CreatesAMissingArchiveEmptyWithItsFolders)
{
    ScratchFolder folder;
    // Two folders that do not exist yet lie between the scratch folder and the archive, and
    // construction must make both.
    const auto archive = folder.file ("not yet").getChildFile ("there").getChildFile ("archive.xml");

    const LogTableData data (archive);
    ASSERT_TRUE (waitUntilLoaded (data));

    EXPECT_TRUE (archive.existsAsFile());
    // A missing archive is created with no content at all, not with an empty XML document.
    EXPECT_EQ (archive.getSize(), 0);
    EXPECT_EQ (data.getNumRows(), 0);
    EXPECT_TRUE (data.getHeaderState().isEmpty());
    EXPECT_EQ (data.getSortColumnIndex(), 0);
    EXPECT_TRUE (data.isSortedForwards());
}

TEST (LogTableDataConstruction, DefaultArchiveLivesBesideTheLogs)
{
    const auto expected = juce::FileLogger::getSystemLogFileFolder().getChildFile ("Tamberlo").getChildFile ("Log table data archive.xml");
    EXPECT_EQ (LogTableData::getDefaultArchiveFile(), expected);
    EXPECT_TRUE (expected.isAChildOf (TestEnvironment::getHome()));
}

TEST_F (LogTableModel, AddResultCopiesSortsAndSaves)
{
    forgetArchive();
    // Editing the caller's record after the call must leave the stored row as it was, which shows
    // that addResult keeps a copy.
    RtlResult result = TestRecord (4000).notes ("newest");
    data.addResult (result);
    result.notes = "changed by the caller";

    EXPECT_EQ (notesInOrder(), "newest third second first");
    EXPECT_TRUE (archiveWasWritten());
}

TEST_F (LogTableModel, SortRowsDoesNotSave)
{
    forgetArchive();
    data.sortRows (0, true);

    EXPECT_EQ (notesInOrder(), "first second third");
    EXPECT_FALSE (archiveWasWritten());
    EXPECT_FALSE (folder.archive().exists());
}

TEST_F (LogTableModel, DeleteRowRemovesAnExistingRowAndAlwaysSaves)
{
    // Cases run in order on the same rows. Indexes 3 and -1 lie outside three rows and remove
    // nothing, yet still save. Index 1 then removes "second", index 1 again removes "first", and
    // index 0 removes "third" and then nothing.
    const std::tuple<int, const char*> cases[] = {
        { 3, "third second first" },
        { -1, "third second first" },
        { 1, "third first" },
        { 1, "third" },
        { 0, "" },
        { 0, "" },
    };

    for (const auto& [row, remaining] : cases)
    {
        SCOPED_TRACE (row);
        forgetArchive();
        data.deleteRow (row);

        EXPECT_EQ (notesInOrder(), remaining);
        EXPECT_TRUE (archiveWasWritten());
    }
}

TEST_F (LogTableModel, ClearRowsSavesAnEmptyLog)
{
    data.clearRows();
    EXPECT_EQ (data.getNumRows(), 0);

    forgetArchive();
    // Clearing an already empty log must still write an archive that holds an empty ROWS element.
    data.clearRows();
    data.finishSaving();

    const auto archive = juce::parseXML (folder.archive());
    ASSERT_NE (archive, nullptr);
    ASSERT_NE (archive->getChildByName ("ROWS"), nullptr);
    EXPECT_EQ (archive->getChildByName ("ROWS")->getNumChildElements(), 0);
}

TEST_F (LogTableModel, SetCellTextStoresNotesOnlyAndAlwaysSaves)
{
    // Cases run in order on the same rows. Id 31 on row 0 sets "edited", and on row 2 an empty
    // note. Id 1, rows 3 and -1, and id 99 change nothing, yet every call saves.
    const std::tuple<int, int, const char*, const char*> cases[] = {
        { 0, 31, "edited", "edited second first" },
        { 2, 31, "", "edited second " },
        { 0, 1, "not a date", "edited second " },
        { 3, 31, "no such row", "edited second " },
        { -1, 31, "no such row", "edited second " },
        { 1, 99, "no such column", "edited second " },
    };

    for (const auto& [row, columnId, text, notes] : cases)
    {
        SCOPED_TRACE (juce::String (row) + "/" + juce::String (columnId));
        forgetArchive();
        data.setCellText (row, columnId, text);

        EXPECT_EQ (notesInOrder(), notes);
        EXPECT_TRUE (archiveWasWritten());
    }

    // The edit of id 1 with "not a date" left row 0's time at 3000 ms.
    EXPECT_EQ (data.getRows()[0]->dateTime, juce::Time (3000));
}

TEST_F (LogTableModel, CellTextIsTheUnquotedDisplayText)
{
    data.setCellText (0, 31, "with \"quotes\"");

    // getCellText takes a column index and getCellTextById an id. Both must return the note with
    // its quotes as typed.
    EXPECT_EQ (data.getCellText (0, 33), "with \"quotes\"");
    EXPECT_EQ (data.getCellTextById (0, 31), "with \"quotes\"");
    EXPECT_EQ (data.getCellText (0, 3), "None");
    EXPECT_EQ (data.getCellTextById (2, 18), "N/A");

    // Rows and column indexes outside the table give empty text; 35 is past the last index that
    // sortRows accepts.
    for (const auto& [row, column] : { std::pair { 3, 0 }, std::pair { -1, 0 }, std::pair { 0, 35 }, std::pair { 0, -1 } })
        EXPECT_EQ (data.getCellText (row, column), "") << row << ", " << column;

    // For ids, row 3, id 11 and id 0 all give empty text.
    for (const auto& [row, id] : { std::pair { 3, 1 }, std::pair { 0, 11 }, std::pair { 0, 0 } })
        EXPECT_EQ (data.getCellTextById (row, id), "") << row << ", " << id;
}
