/*
 * Checks that the results archive written by LogTableData holds exactly the bytes that JUCE's own
 * XmlElement::writeTo gives for the tree parsed back from that same archive. It fills a log with
 * 81 results whose name lengths, numbers, levels and notes vary, saves it and compares. It then
 * clears the rows, saves again and compares the empty log.
 */
#include "ResultsTestSupport.h"
#include "results/LogTableData.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
/** What juce::XmlElement::writeTo makes of the tree that JUCE reads from the archive. */
std::string writtenByJuceFromTree (const juce::File& archive)
{
    const auto root = juce::parseXML (archive);

    // A file JUCE cannot parse gives an empty string, so the comparison fails unless the archive
    // itself is empty.
    if (root == nullptr)
        return {};

    juce::MemoryOutputStream out;
    root->writeTo (out);
    // The bytes are taken by size rather than up to a first zero, so the comparison sees the whole
    // output.
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}

juce::String everyCharacter()
{
    juce::String text;

    // Starting at 1 leaves out the zero character, which would end the string; every other code
    // below 256 goes in once.
    for (juce::juce_wchar c = 1; c < 256; ++c)
        text += juce::String::charToString (c);

    return text + juce::String::fromUTF8 ("\xe2\x82\xac \xf0\x9f\x98\x80 \xe6\x97\xa5");
}
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}
} // namespace

// The archive is written without building an XmlElement tree; it must still be exactly
// what JUCE writes for that tree.
TEST (XmlTextWriter, WritesTheSameBytesAsJuceForTheSameLog)
{
    ScratchFolder folder;
    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    data.setHeaderState ("<TABLELAYOUT sortedCol=\"19\" sortForwards=\"1\"><COLUMN id=\"1\" visible=\"1\" width=\"121\"/></TABLELAYOUT>");

    const double awkwardNumbers[] = { 0.0, -0.0, 1.0e-7, 1.0e-5, 0.000123, 123456.789, 999999.99, 1.0e6, 1.0e300, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(), 48000.0, -1.5 };

    const float awkwardLevels[] = { 0.0f, -0.0f, 1.0e-7f, -6.2f, -47.8f, 3.0e38f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(), -200.0f, 12345.678f, -0.04f };

    // Names of every length from 0 to 80 move the attribute wrap through every position.
    for (int length = 0; length <= 80; ++length)
    {
        auto r = makeFullResult();
        r.dateTime = juce::Time (1700000000000LL + length * 1234567LL);
        r.deviceName = juce::String::repeatedString ("x", length);
        r.deviceTypeName = length % 2 == 0 ? "" : "Windows Audio";
        // Length 0 gives -40000000 and length 80 gives 40000240, so the latencies run from
        // negative to positive.
        r.latencySamples = length * 1000003 - 40000000;
        // Indexing by length modulo the table size cycles through each awkward value several times
        // over the 81 results.
        r.sampleRateHz = awkwardNumbers[length % std::size (awkwardNumbers)];
        r.returnLevelDb = awkwardLevels[length % std::size (awkwardLevels)];
        // Only result 7 carries every character; the others get their length as text.
        r.notes = length == 7 ? everyCharacter() : juce::String (length);
        data.addResult (r);
    }

    data.finishSaving();
    EXPECT_EQ (bytesOf (folder.archive()), writtenByJuceFromTree (folder.archive()));

    // Clearing and saving again checks the archive when it holds no results.
    data.clearRows();
    data.finishSaving();
    EXPECT_EQ (bytesOf (folder.archive()), writtenByJuceFromTree (folder.archive()));
}
