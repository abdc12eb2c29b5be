/*
 * Tests a LogTab built over a LogTableData while its archive is still loading. A header choice
 * made before the rows arrive must survive the load and a restart. Without such a choice, the
 * stored layout is applied. Copy and Export stay disabled until the load ends. The fixture writes
 * a three-row archive and splices an escaped header layout into its empty state attribute. Each
 * test then builds a model and tab, acts before the message loop runs, and waits for the load.
 */
#include "results/ResultsTestSupport.h"
#include "support/AlertWindows.h"
#include "support/TestEnvironment.h"
#include "ui/LogTab.h"

#include <gtest/gtest.h>

#include <functional>

// The model reads its archive on a thread of its own and takes the rows in on the message
// thread, so what a test does before it runs the message loop happens while the archive loads.
namespace
{
// Column ids as the stored layout XML uses them.
constexpr int dateTimeId = 1;
constexpr int deviceId = 3;

/** Date/Time first, then Device, sorted by Device: a layout that differs from the default
    in each point that the cases change. */
const juce::String storedLayout = "<TABLELAYOUT sortedCol=\"3\" sortForwards=\"1\">"
                                  "<COLUMN id=\"1\" visible=\"1\" width=\"121\"/>"
                                  "<COLUMN id=\"3\" visible=\"1\" width=\"150\"/></TABLELAYOUT>";

// choose alters the header before the load. holds tells whether that change is still there, and it
// is checked both after the load and after a restart.
struct LayoutCase
{
    const char* name;
    std::function<void (juce::TableHeaderComponent&)> choose;
    std::function<bool (const juce::TableHeaderComponent&)> holds;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Each choice goes against the stored layout. One sorts by Date/Time instead of Device, one moves
// Device ahead of Date/Time, and one hides Device, which the layout shows.
const LayoutCase layoutCases[] = {
    { "sort",
      [] (juce::TableHeaderComponent& header)
      { header.setSortColumnId (dateTimeId, true); },
      [] (const juce::TableHeaderComponent& header)
      { return header.getSortColumnId() == dateTimeId && header.isSortedForwards(); } },
    { "move",
      [] (juce::TableHeaderComponent& header)
      { header.moveColumn (deviceId, 0); },
      [] (const juce::TableHeaderComponent& header)
      { return header.getColumnIdOfIndex (0, true) == deviceId; } },
    { "hide",
      [] (juce::TableHeaderComponent& header)
      { header.setColumnVisible (deviceId, false); },
      [] (const juce::TableHeaderComponent& header)
      { return ! header.isColumnVisible (deviceId); } },
};

class ArchiveLoading : public testing::Test
{
protected:
    void SetUp() override
    {
        writeLargeArchive (folder.archive(), 3);
        // The layout is stored inside an XML attribute value, so its quotes and angle brackets are
        // escaped before insertion.
        const auto escaped = storedLayout.replace ("\"", "&quot;").replace ("<", "&lt;").replace (">", "&gt;");
        const auto withLayout = folder.archive().loadFileAsString().replace ("state=\"\"", "state=\"" + escaped + "\"");
        // Proves the splice happened. Without it, an archive lacking an empty state attribute
        // would leave the tests silently on the default layout.
        ASSERT_TRUE (withLayout.contains ("sortedCol=&quot;3&quot;"));
        ASSERT_TRUE (folder.archive().replaceWithText (withLayout));
    }

    void TearDown() override { AlertWindows::closeAll(); }

    ScratchFolder folder;
    const std::unique_ptr<ClearableFileLogger> measurementsLog = openMeasurementsLog();
};

class LayoutChosenDuringTheLoad : public ArchiveLoading, public testing::WithParamInterface<LayoutCase>
{
};
} // namespace

TEST_P (LayoutChosenDuringTheLoad, StaysWhenTheRowsComeInAndIsSaved)
{
    {
        LogTableData model (folder.archive());
        LogTab tab (model, *measurementsLog, nullptr);
        // The message loop has not run yet, so the choice below lands before the rows and the
        // stored layout come in.
        ASSERT_FALSE (model.isLoaded());
        auto& header = tab.getTable().getListBox().getHeader();
        GetParam().choose (header);

        ASSERT_TRUE (waitUntilLoaded (model));
        // Runs what was posted as the rows came in, so the header is checked only after all of it.
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
        EXPECT_TRUE (GetParam().holds (header)) << header.toString().toStdString();
        EXPECT_EQ (model.getNumRows(), 3);
        // The model's header state must equal the header's own, since that state is what the
        // restart below reads back from the archive.
        EXPECT_EQ (model.getHeaderState(), header.toString());
    }

    LogTableData restarted (folder.archive());
    LogTab tab (restarted, *measurementsLog, nullptr);
    ASSERT_TRUE (waitUntilLoaded (restarted));
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_TRUE (GetParam().holds (tab.getTable().getListBox().getHeader())) << "after a restart";
}

// Names each instantiation after its case, so the test names end in sort, move or hide.
INSTANTIATE_TEST_SUITE_P (Cases,
                          LayoutChosenDuringTheLoad,
                          testing::ValuesIn (layoutCases),
                          [] (const testing::TestParamInfo<LayoutCase>& param)
                          { return std::string (param.param.name); });

// Without a choice of the user's, the stored layout comes in with the rows.
TEST_F (ArchiveLoading, TheStoredLayoutComesInWithTheRows)
{
    LogTableData model (folder.archive());
    LogTab tab (model, *measurementsLog, nullptr);
    ASSERT_TRUE (waitUntilLoaded (model));
    ASSERT_TRUE (TestEnvironment::runPostedMessages());

    const auto& header = tab.getTable().getListBox().getHeader();
    // Device is sorted and second among the visible columns, as the stored layout says.
    EXPECT_EQ (header.getSortColumnId(), deviceId);
    EXPECT_EQ (header.getColumnIdOfIndex (1, true), deviceId);
}

// Copy and Export would give part of the table only: they wait for the rows, and the tab
// says why.
TEST_F (ArchiveLoading, CopyAndExportWaitForTheRowsAndTheTabSaysThatTheyAreLoading)
{
    LogTableData model (folder.archive());
    LogTab tab (model, *measurementsLog, nullptr);
    ASSERT_FALSE (model.isLoaded());

    // Found by component ID, so the tab must give its notice the ID loadingNotice.
    const auto* notice = dynamic_cast<juce::Label*> (tab.findChildWithID ("loadingNotice"));
    ASSERT_NE (notice, nullptr);
    EXPECT_TRUE (notice->isVisible());
    EXPECT_EQ (notice->getText(), "Loading the results log...");

    for (auto* button : { &tab.getCopyButton(), &tab.getExportButton() })
    {
        EXPECT_FALSE (button->isEnabled());
        EXPECT_EQ (button->getTooltip(), "Available once the results log has loaded");
    }

    ASSERT_TRUE (waitUntilLoaded (model));
    EXPECT_FALSE (notice->isVisible());
    EXPECT_TRUE (tab.getCopyButton().isEnabled());
    EXPECT_TRUE (tab.getExportButton().isEnabled());
    EXPECT_EQ (tab.getCopyButton().getTooltip(), "Copy contents of table to clipboard in CSV format");
}
