/*
 * Tests the results table view against its model: header sorting, saving the layout and sort
 * across a restart, note editing, row deletion, layout reset, auto-size widths, tooltips, and
 * stored layouts that are out of range or unreadable. TableTest builds a LogTableData on a
 * temporary archive with a TableComponent over it and adds three rows. makeView rebuilds both on
 * the same archive to act as a restart. Header changes reach the model through posted
 * notifications, so tests call settle before reading the model. A second model reloaded after
 * finishSaving shows what reached the file.
 */
#include "ui/TableComponent.h"
#include "results/ResultsTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/TestRecord.h"

#include <gtest/gtest.h>

namespace
{
// Column ids from the model's catalogue; stored layouts name them in XML, such as id="7" or
// sortedCol="3".
constexpr int dateTimeId = 1;
constexpr int deviceId = 3;
constexpr int bitsId = 7;
constexpr int notesId = 31;

/** A model over a temporary archive, and a view of it. */
class TableTest : public testing::Test
{
protected:
    // Deleting the archive first makes every test start as a first start.
    void SetUp() override
    {
        archive.deleteFile();
        makeView();
        // Inserted as b, c, a with times 2000, 1000, 3000, so newest-first gives a (3000), b
        // (2000), c (1000), an order that differs from insertion.
        for (auto [device, time] : { std::pair { "b", 2000 }, { "c", 1000 }, { "a", 3000 } })
            data->addResult (TestRecord (time).device (device));
        view->updateContent();
        settle();
    }

    // The view is dropped before the model because it refers to the model. A failed ASSERT here
    // returns only from makeView, not from the calling test.
    void makeView()
    {
        view = nullptr;
        // The model that goes writes what its archive lacks before the next one reads it.
        data = nullptr;
        data = std::make_unique<LogTableData> (archive);
        view = std::make_unique<TableComponent> (*data);
        // As the Log tab does.
        data->onLoaded = [this]
        { view->archiveLoaded(); };
        view->setSize (800, 400);
        // On screen, so that a note's editor can take the keyboard focus.
        view->setVisible (true);
        view->addToDesktop (0);
        ASSERT_TRUE (waitUntilLoaded (*data));
        settle();
    }

    /** Lets the header's asynchronous notifications arrive. */
    static void settle() { EXPECT_TRUE (TestEnvironment::runPostedMessages()); }

    // Reads the order of the model's rows, which sorting rearranges, not the order of the view.
    juce::StringArray devicesInOrder() const
    {
        juce::StringArray devices;
        for (int row = 0; row < data->getNumRows(); ++row)
            devices.add (data->getCellTextById (row, deviceId));
        return devices;
    }

    juce::TableHeaderComponent& header() { return view->getListBox().getHeader(); }

    // One path for the whole fixture, so makeView reopens the same file as a restart would.
    juce::File archive = TestEnvironment::getHome().getChildFile ("table-archive.xml");
    std::unique_ptr<LogTableData> data;
    std::unique_ptr<TableComponent> view;
};
} // namespace

TEST_F (TableTest, FirstStartShowsNewestFirstWithTheDefaultColumns)
{
    EXPECT_EQ (header().getSortColumnId(), dateTimeId);
    EXPECT_FALSE (header().isSortedForwards());
    EXPECT_EQ (devicesInOrder(), juce::StringArray ({ "a", "b", "c" }));
    // 19 of 35 catalogue columns are visible by default.
    EXPECT_EQ (header().getNumColumns (true), 19);
    EXPECT_EQ (header().getNumColumns (false), 35);

    header().setColumnVisible (bitsId, true);
    EXPECT_EQ (header().getColumnWidth (bitsId), 20);
    settle();
    // Showing a column reaches the model's stored header state only after settle.
    EXPECT_TRUE (data->getHeaderState().contains ("id=\"7\" visible=\"1\""));
}

TEST_F (TableTest, HeaderClickSortsTheModelAndTheArchiveBothWays)
{
    // Both directions, each followed by reloading the archive into an independent model to prove
    // the sort was saved and the rows reordered on disk.
    for (auto forwards : { true, false })
    {
        header().setSortColumnId (deviceId, forwards);
        settle();
        EXPECT_EQ (devicesInOrder(), forwards ? juce::StringArray ({ "a", "b", "c" }) : juce::StringArray ({ "c", "b", "a" }));
        EXPECT_EQ (data->getSortColumnIndex(), data->getColumnIndex (deviceId));
        EXPECT_EQ (data->isSortedForwards(), forwards);

        ASSERT_TRUE (data->finishSaving());
        LogTableData reloaded (archive);
        ASSERT_TRUE (waitUntilLoaded (reloaded));
        EXPECT_TRUE (reloaded.getHeaderState().contains ("sortedCol=\"3\""));
        EXPECT_EQ (reloaded.getCellTextById (0, deviceId), forwards ? "a" : "c");
    }
}

// Sort, position and width are changed, then the model and view are rebuilt from the same archive.
TEST_F (TableTest, ASavedLayoutAndSortSurviveARestart)
{
    header().setSortColumnId (deviceId, true);
    header().moveColumn (deviceId, 0);
    header().setColumnWidth (deviceId, 222);
    settle();

    makeView();
    EXPECT_EQ (header().getSortColumnId(), deviceId);
    EXPECT_TRUE (header().isSortedForwards());
    EXPECT_EQ (header().getColumnIdOfIndex (0, true), deviceId);
    EXPECT_EQ (header().getColumnWidth (deviceId), 222);
    EXPECT_EQ (devicesInOrder(), juce::StringArray ({ "a", "b", "c" }));

    // A new result is placed by the saved sort.
    data->addResult (TestRecord (500).device ("ab"));
    EXPECT_EQ (devicesInOrder(), juce::StringArray ({ "a", "ab", "b", "c" }));
}

TEST_F (TableTest, AnEditedNoteIsStoredAndSurvivesARestart)
{
    // Row 1 holds device b; the value has quotes, ampersand and angle brackets to check that it
    // comes back unchanged through the XML archive.
    auto* notes = dynamic_cast<juce::Label*> (view->getListBox().getCellComponent (notesId, 1));
    ASSERT_NE (notes, nullptr);

    notes->showEditor();
    ASSERT_NE (notes->getCurrentTextEditor(), nullptr);
    notes->getCurrentTextEditor()->setText ("checked \"twice\" & <ok>");
    notes->hideEditor (false);

    EXPECT_EQ (data->getRows()[1]->notes, "checked \"twice\" & <ok>");

    makeView();
    EXPECT_EQ (data->getCellTextById (1, notesId), "checked \"twice\" & <ok>");
    auto* reloadedNotes = dynamic_cast<juce::Label*> (view->getListBox().getCellComponent (notesId, 1));
    ASSERT_NE (reloadedNotes, nullptr);
    EXPECT_EQ (reloadedNotes->getText(), "checked \"twice\" & <ok>");
}

TEST_F (TableTest, DeleteKeyRemovesTheSelectedRowFromTableAndArchive)
{
    // Row 2 is c in the a, b, c order; after the delete, the selection must stay below the new
    // count of 2.
    view->getListBox().selectRow (2);
    EXPECT_TRUE (view->getListBox().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (devicesInOrder(), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (view->getListBox().getNumRows(), 2);
    EXPECT_LT (view->getListBox().getSelectedRow(), 2);

    ASSERT_TRUE (data->finishSaving());
    LogTableData reloaded (archive);
    ASSERT_TRUE (waitUntilLoaded (reloaded));
    EXPECT_EQ (reloaded.getNumRows(), 2);

    // A row outside the table removes nothing.
    view->deleteKeyPressed (7);
    EXPECT_EQ (data->getNumRows(), 2);
}

// resetLayout restores widths, visibility and sort, but the device column moved to the end stays
// there.
TEST_F (TableTest, DefaultsRestoreWidthsVisibilityAndSortButNotOrder)
{
    header().moveColumn (deviceId, -1);
    header().setColumnWidth (deviceId, 300);
    header().setColumnVisible (bitsId, true);
    header().setColumnVisible (dateTimeId, false);
    header().setSortColumnId (deviceId, true);
    settle();

    view->resetLayout();
    settle();

    EXPECT_EQ (header().getColumnIdOfIndex (header().getNumColumns (false) - 1, false), deviceId);
    EXPECT_EQ (header().getColumnWidth (deviceId), 135);
    EXPECT_EQ (header().getColumnWidth (bitsId), 50);
    EXPECT_FALSE (header().isColumnVisible (bitsId));
    EXPECT_TRUE (header().isColumnVisible (dateTimeId));
    EXPECT_EQ (header().getNumColumns (true), 19);
    EXPECT_EQ (header().getSortColumnId(), dateTimeId);
    EXPECT_FALSE (header().isSortedForwards());
    EXPECT_EQ (devicesInOrder(), juce::StringArray ({ "a", "b", "c" }));
}

TEST_F (TableTest, AutoSizeFitsTheWidestTextWithinTheLimits)
{
    // Bits, with no text longer than its header, sizes to 50.
    EXPECT_EQ (view->getColumnAutoSizeWidth (bitsId), 50);

    // A 200-character device name measures over 400, but a double-click caps the column at 400.
    data->addResult (TestRecord (4000).device (juce::String::repeatedString ("W", 200)));
    EXPECT_GT (view->getColumnAutoSizeWidth (deviceId), 400);
    view->cellDoubleClicked (0, deviceId, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, view.get(), view.get(), juce::Time(), {}, juce::Time(), 2, false));
    EXPECT_EQ (header().getColumnWidth (deviceId), 400);
}

TEST_F (TableTest, CellTooltipsAreTheColumnDescriptions)
{
    EXPECT_EQ (view->getCellTooltip (0, deviceId), "Audio device name");
    // Tooltips depend on the column only: row 99 has no data yet still gets text, and column 12
    // has no description.
    EXPECT_EQ (view->getCellTooltip (99, notesId), "User notes/comments (double-click to edit)");
    EXPECT_TRUE (view->getCellTooltip (0, 12).isEmpty());
}

TEST_F (TableTest, StoredLayoutNumbersAreHeldToWhatTheHeaderCopesWith)
{
    constexpr int numInputsId = 26; // 46 wide in the catalogue, below the header's minimum of 50

    // The view goes first so no header notification overwrites the stored state before it is
    // saved.
    view = nullptr;
    data->setHeaderState ("<TABLELAYOUT sortedCol=\"-2147483648\" sortForwards=\"1\">"
                          "<COLUMN id=\"3\" visible=\"1\" width=\"-2147483648\"/>"
                          "<COLUMN id=\"1\" visible=\"1\" width=\"2147483647\"/>"
                          "<COLUMN id=\"7\" visible=\"1\" width=\"20\"/>"
                          "<COLUMN id=\"26\" visible=\"1\" width=\"-5\"/>"
                          "<COLUMN id=\"99999999999\" visible=\"1\" width=\"1\"/>"
                          "</TABLELAYOUT>");
    data->saveArchive();
    makeView();

    // Expected results of the stored numbers: width INT_MIN → 50, INT_MAX → 400, an unknown id is
    // dropped, and sortedCol INT_MIN gives 0, no sort column.
    EXPECT_EQ (header().getColumnIdOfIndex (0, true), deviceId);
    EXPECT_EQ (header().getColumnWidth (deviceId), 50);
    EXPECT_EQ (header().getColumnWidth (dateTimeId), 400);
    EXPECT_EQ (header().getColumnWidth (bitsId), 20) << "a width the header itself stores stays";
    EXPECT_EQ (header().getColumnWidth (numInputsId), 46);
    EXPECT_TRUE (header().isColumnVisible (bitsId));
    EXPECT_EQ (header().getSortColumnId(), 0);

    // Every visible column ends up wider than zero.
    for (int index = 0; index < header().getNumColumns (true); ++index)
        EXPECT_GT (header().getColumnPosition (index).getWidth(), 0);
}

TEST_F (TableTest, AStoredLayoutThatCannotBeReadSafelyLeavesTheDefaults)
{
    // Three unusable layouts: 100 unclosed opening tags, a DOCTYPE defining an entity, and plain
    // text. Each must leave the default sort and the catalogue width.
    for (const auto& stored : { juce::String::repeatedString ("<TABLELAYOUT>", 100),
                                juce::String ("<!DOCTYPE TABLELAYOUT [<!ENTITY w \"500\">]><TABLELAYOUT><COLUMN id=\"3\" width=\"&w;\"/></TABLELAYOUT>"),
                                juce::String ("not a layout") })
    {
        view = nullptr;
        data->setHeaderState (stored);
        data->saveArchive();
        makeView();

        EXPECT_EQ (header().getSortColumnId(), dateTimeId);
        EXPECT_FALSE (header().isSortedForwards());
        EXPECT_EQ (header().getColumnWidth (deviceId), data->getColumn (data->getColumnIndex (deviceId)).width);
    }
}
