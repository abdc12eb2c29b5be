/*
 * Checks the CSV export of LogTableData. The export is a header of quoted column titles, followed
 * by one row per record, joined by line breaks in the table's current sort order. Fields are
 * separated by a comma and a space; text fields are quoted, while numbers and booleans are not.
 * The last test writes the export to a file and parses it with Python's csv module in a child
 * process, so it needs python3 on the path.
 */
#include "ResultsTestSupport.h"
#include "results/LogTableData.h"

#include <gtest/gtest.h>

namespace
{
const juce::String expectedHeader =
    "\"Date/Time\", \"Type\", \"Device\", \"Measurement Type\", \"Input Channel\", \"Sample Rate\", \"Bit Depth\", "
    "\"Buffer Size\", \"Reported Input Latency\", \"Reported Output Latency\", \"CoreAudio Input Device Latency\", "
    "\"CoreAudio Output Device Latency\", \"CoreAudio Input Safety Offset\", \"CoreAudio Output Safety Offset\", "
    "\"CoreAudio Input Buffer Frame Size\", \"CoreAudio Output Buffer Frame Size\", \"CoreAudio Input Stream Latency\", "
    "\"CoreAudio Output Stream Latency\", \"Reported RTL\", \"Measured RTL\", \"Measured RTL (ms)\", \"Return Level\", "
    "\"Noise Floor\", \"Correlation Factor\", \"Valid\", \"Device Restarted\", \"Device Stopped\", \"Device Error\", "
    "\"Suspect Result\", \"Audio Glitch\", \"Num Inputs\", \"Num Outputs\", \"Num I/O\", \"Notes\", \"Extended Mode\"";

/** Reads a CSV file with Python's csv module and returns its records as JSON. */
juce::var readWithPythonCsv (const juce::File& file)
{
    // skipinitialspace drops the space after each separating comma, and newline='' lets quoted
    // fields keep their own line breaks.
    const juce::String script = "import csv, json, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                "    print(json.dumps(list(csv.reader(f, skipinitialspace=True))))\n";

    juce::ChildProcess python;

    if (! python.start (juce::StringArray { "python3", "-c", script, file.getFullPathName() }))
        return {};

    const auto output = python.readAllProcessOutput();

    // A failure to start, a run past ten seconds or a non-zero exit all yield an empty var, which
    // the caller reports as not being an array.
    if (! python.waitForProcessToFinish (10000) || python.getExitCode() != 0)
        return {};

    return juce::JSON::parse (output);
}

class Csv : public testing::Test
{
protected:
    ScopedTimeZone utc { "UTC0" };
    ScratchFolder folder;
    LogTableData data { folder.archive() };
};
} // namespace

TEST_F (Csv, HeaderHoldsTheQuotedTitlesOfAllColumns)
{
    EXPECT_EQ (data.getCsvHeader(), expectedHeader);
    // Splitting on commas outside double quotes counts the titles, which catches a missing or
    // extra separator.
    EXPECT_EQ (juce::StringArray::fromTokens (data.getCsvHeader(), ",", "\"").size(), 35);
}

TEST_F (Csv, EmptyLogIsTheHeaderAlone)
{
    // With no rows there is no line break after the header.
    EXPECT_EQ (data.getCsvText(), expectedHeader);
}

TEST_F (Csv, RowsFollowInTheCurrentOrderWithoutAFinalLineBreak)
{
    const RtlResult older = TestRecord (1000).notes ("older");
    const RtlResult newer = TestRecord (2000).notes ("newer");
    data.addResult (older);
    data.addResult (newer);

    // Column index 0 is Date/Time; sorting it backwards puts the record built from 2000 first, and
    // no line break follows the last row.
    data.sortRows (0, false);
    EXPECT_EQ (data.getCsvText(), expectedHeader + "\n" + data.getCsvRow (newer) + "\n" + data.getCsvRow (older));

    data.sortRows (0, true);
    EXPECT_EQ (data.getCsvText(), expectedHeader + "\n" + data.getCsvRow (older) + "\n" + data.getCsvRow (newer));
}

TEST_F (Csv, RowOfAFreshResultHasTheFormOfAStoredRow)
{
    const auto fresh = makeFullResult();
    data.addResult (fresh);

    // Storing a result must not change its CSV form, so the stored row and the fresh one give the
    // same text.
    EXPECT_EQ (data.getCsvRow (fresh), data.getCsvRow (*data.getRows()[0]));
    EXPECT_EQ (data.getCsvRow (fresh),
               "\"3 Mar 2024 9:05:07\", \"ASIO\", \"Studio \"\"A\"\", desk 2\", \"Acoustic\", \"in_2\", 44100, 24, 128, "
               "100, 20, 11, 12, 13, 14, 15, 16, 17, 18, 120, 441, 10.000, -6.2, -96.0, 47.8, True, True, True, True, "
               "True, True, 2, 4, 6, \"Line 1\nLine \"\"2\"\", <b> & more\", True");
    // In a default record the invalid latency fields are the quoted text N/A, while the other
    // numbers stay bare.
    EXPECT_EQ (data.getCsvRow (RtlResult()),
               "\"1 Jan 1970 0:00:00\", \"\", \"\", \"None\", \"N/A\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
               "\"N/A\", \"N/A\", -200.0, -250.0, 0.0, False, False, False, False, False, False, 0, 0, 0, \"\", False");
}

TEST_F (Csv, AStandardReaderGetsEveryFieldBack)
{
    auto awkward = makeFullResult();
    awkward.notes = "He said \"stop\", then left";
    data.addResult (awkward);
    data.addResult (makeFullResult());
    data.addResult (RtlResult());

    const auto file = folder.file ("export.csv");
    ASSERT_TRUE (file.replaceWithText (data.getCsvText()));

    const auto records = readWithPythonCsv (file);
    ASSERT_TRUE (records.isArray()) << "python3 could not read the file";
    // One record per row, plus one for the header.
    ASSERT_EQ (records.size(), data.getNumRows() + 1);

    for (int record = 0; record < records.size(); ++record)
    {
        SCOPED_TRACE (record);
        const auto& fields = records[record];
        ASSERT_EQ (fields.size(), data.getNumColumns());

        for (int column = 0; column < data.getNumColumns(); ++column)
        {
            const auto expected = record == 0 ? data.getColumn (column).title
                                              : data.getCellText (record - 1, column);
            // juce::File::replaceWithText writes line breaks as \r\n by default, also inside the
            // quoted notes, and the reader returns them as written.
            EXPECT_EQ (fields[column].toString(), expected.replace ("\n", "\r\n")) << "column " << column;
        }
    }
}
