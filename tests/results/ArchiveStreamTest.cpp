#include "ResultsTestSupport.h"
#include "core/SafeXml.h"
#include "results/LogTableData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace
{
/** Counts what a reading hands over, and stops after so many elements have ended. */
class CountingHandler final : public SafeXml::ElementHandler
{
public:
    explicit CountingHandler (int stopAfterEnds = -1) : endsBeforeStop (stopAfterEnds) {}

    bool startElement (const char* name, const char* const* attributes) override
    {
        events += std::string ("<") + name;

        for (auto* const* attribute = attributes; *attribute != nullptr; attribute += 2)
            events += std::string (" ") + attribute[0] + "=" + attribute[1];

        events += ">";
        return true;
    }

    bool endElement() override
    {
        events += "</>";
        return --endsBeforeStop != 0;
    }

    bool text (const char* utf8, size_t numBytes) override
    {
        events.append (utf8, numBytes);
        return true;
    }

    std::string events;

private:
    int endsBeforeStop;
};
} // namespace

// The reading hands over each element as it comes, and ends where the handler says.
TEST (ArchiveStream, ElementsComeInDocumentOrderUntilTheHandlerStops)
{
    const ScratchFolder folder;
    ASSERT_TRUE (folder.archive().replaceWithText ("<r a=\"1\"><x b=\"&lt;&#12;\">t</x><y/><z/></r>"));

    CountingHandler all;
    EXPECT_EQ (SafeXml::streamFile (folder.archive(), 1000, all).verdict, SafeXml::Verdict::parsed);
    EXPECT_EQ (all.events, "<r a=1><x b=<\xef\xbf\xbd>t</><y></><z></></>");

    CountingHandler two (2);
    const auto stopped = SafeXml::streamFile (folder.archive(), 1000, two);
    EXPECT_EQ (stopped.verdict, SafeXml::Verdict::stopped);
    EXPECT_FALSE (stopped.isUnreadable());
    EXPECT_EQ (two.events, "<r a=1><x b=<\xef\xbf\xbd>t</><y></>");
}

// A reference that a piece of the file cuts in two is mended all the same.
TEST (ArchiveStream, AReferenceAcrossTwoPiecesOfTheFileIsMended)
{
    const ScratchFolder folder;

    for (int padding = 65520; padding < 65540; ++padding)
    {
        ASSERT_TRUE (folder.archive().replaceWithText ("<r a=\"" + juce::String::repeatedString ("x", padding) + "&#12;\"/>"));
        const auto reading = SafeXml::readFile (folder.archive(), SafeXml::anySize);
        ASSERT_EQ (reading.verdict, SafeXml::Verdict::parsed) << padding << ": " << reading.problem;
        EXPECT_TRUE (reading.root->getStringAttribute ("a").endsWith (juce::String::charToString (0xfffd))) << padding;
    }
}

// A stop asked for ends the read at the next row: what was read is marked as stopped,
// and nothing is kept aside or judged.
TEST (ArchiveStream, AStopAsksTheReadToEndAtTheNextRow)
{
    const ScratchFolder folder;
    writeLargeArchive (folder.archive(), 2000);

    const std::atomic<bool> stop { true };
    const auto stopped = LogTableData::readArchive (folder.archive(), stop);
    EXPECT_TRUE (stopped.stopped);
    EXPECT_LE (stopped.rows.size(), 1u);
    EXPECT_TRUE (stopped.readable);
    EXPECT_EQ (folder.files().size(), 1);

    const std::atomic<bool> goOn { false };
    const auto whole = LogTableData::readArchive (folder.archive(), goOn);
    EXPECT_FALSE (whole.stopped);
    EXPECT_EQ (whole.rows.size(), 2000u);
}

// Rows repeat a handful of device, type and channel names: equal texts share one string.
TEST (ArchiveStream, RowsShareTheirRepeatedNames)
{
    const ScratchFolder folder;
    writeLargeArchive (folder.archive(), 10);

    const std::atomic<bool> goOn { false };
    const auto contents = LogTableData::readArchive (folder.archive(), goOn);
    ASSERT_EQ (contents.rows.size(), 10u);

    const auto& first = *contents.rows.front();
    const auto& last = *contents.rows.back();
    EXPECT_EQ (first.deviceName.getCharPointer().getAddress(), last.deviceName.getCharPointer().getAddress());
    EXPECT_EQ (first.deviceTypeName.getCharPointer().getAddress(), last.deviceTypeName.getCharPointer().getAddress());
    EXPECT_EQ (first.activeInput.getCharPointer().getAddress(), last.activeInput.getCharPointer().getAddress());
}
