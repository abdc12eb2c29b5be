/*
 * Pins the display text and the CSV text that each LogTableData column gives for an RtlResult,
 * along with the helpers behind them. Each test builds records and asks a column for its text
 * through the column's getText, setText or lessThan. It then compares the answer with fixed
 * strings or with an independent integer computation. The fixture forces the UTC time zone and
 * puts the archive in a scratch folder before the table is built, so dates read the same on every
 * machine. Column ids are turned into indexes with getColumnIndex, because the catalogue order is
 * not id order.
 */
#include "results/ColumnTextForms.h"
#include "ResultsTestSupport.h"
#include "results/LogTableData.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class ColumnTextForms : public testing::Test
{
protected:
    // Looks up the column's index from its id and formats result. With quoted set it gives the CSV
    // form, which wraps text fields in double quotes and doubles the quotes inside them.
    juce::String text (int columnId, const RtlResult& result, bool quoted = false) const
    {
        return data.getColumn (data.getColumnIndex (columnId)).getText (&result, quoted);
    }

    /** The display text of a column, checking on the way that the CSV form is the same. */
    juce::String bareText (int columnId, const RtlResult& result) const
    {
        const auto display = text (columnId, result);
        // Numbers, booleans and levels are written bare in CSV, so for these columns the two forms
        // must match; streaming the id names the column that failed.
        EXPECT_EQ (text (columnId, result, true), display) << "column " << columnId;
        return display;
    }

    // Members are built in declaration order, so the time zone is set before the table exists, and
    // folder exists before data opens folder.archive().
    ScopedTimeZone utc { "UTC0" };
    ScratchFolder folder;
    LogTableData data { folder.archive() };
};

// One expected row: the column id, then the display and CSV text for makeFullResult() and for a
// default RtlResult.
struct ColumnTexts
{
    int id;
    const char* fullDisplay;
    const char* fullCsv;
    const char* defaultDisplay;
    const char* defaultCsv;
};

// Every column of makeFullResult() and of a default record (in UTC), in catalogue order.
const ColumnTexts allColumnTexts[] = {
    { 1, "3 Mar 2024 9:05:07", "\"3 Mar 2024 9:05:07\"", "1 Jan 1970 0:00:00", "\"1 Jan 1970 0:00:00\"" },
    { 2, "ASIO", "\"ASIO\"", "", "\"\"" },
    { 3, "Studio \"A\", desk 2", "\"Studio \"\"A\"\", desk 2\"", "", "\"\"" },
    { 4, "Acoustic", "\"Acoustic\"", "None", "\"None\"" },
    { 5, "in_2", "\"in_2\"", "N/A", "\"N/A\"" },
    { 6, "44100", "44100", "0", "0" },
    { 7, "24", "24", "0", "0" },
    { 8, "128", "128", "0", "0" },
    { 9, "100", "100", "0", "0" },
    { 10, "20", "20", "0", "0" },
    { 29, "11", "11", "0", "0" },
    { 30, "12", "12", "0", "0" },
    { 13, "13", "13", "0", "0" },
    { 14, "14", "14", "0", "0" },
    { 35, "15", "15", "0", "0" },
    { 36, "16", "16", "0", "0" },
    { 15, "17", "17", "0", "0" },
    { 16, "18", "18", "0", "0" },
    { 17, "120", "120", "0", "0" },
    { 18, "441", "441", "N/A", "\"N/A\"" },
    { 19, "10.000", "10.000", "N/A", "\"N/A\"" },
    { 20, "-6.2", "-6.2", "-200.0", "-200.0" },
    { 21, "-96.0", "-96.0", "-250.0", "-250.0" },
    { 22, "47.8", "47.8", "0.0", "0.0" },
    { 23, "True", "True", "False", "False" },
    { 32, "True", "True", "False", "False" },
    { 33, "True", "True", "False", "False" },
    { 34, "True", "True", "False", "False" },
    { 24, "True", "True", "False", "False" },
    { 25, "True", "True", "False", "False" },
    { 26, "2", "2", "0", "0" },
    { 27, "4", "4", "0", "0" },
    { 28, "6", "6", "0", "0" },
    { 31, "Line 1\nLine \"2\", <b> & more", "\"Line 1\nLine \"\"2\"\", <b> & more\"", "", "\"\"" },
    { 37, "True", "True", "False", "False" },
};
} // namespace

TEST_F (ColumnTextForms, EveryColumnOfAFullAndADefaultRecord)
{
    // The table holds 35 entries; a new column fails here until its four texts are added.
    ASSERT_EQ ((int) std::size (allColumnTexts), data.getNumColumns());

    const auto full = makeFullResult();
    const RtlResult defaults;

    for (int index = 0; index < data.getNumColumns(); ++index)
    {
        const auto& expected = allColumnTexts[index];
        SCOPED_TRACE (expected.id);
        // The table is walked by index and must meet the ids in the order of allColumnTexts;
        // ASSERT stops at the first mismatch, since every later row would be misaligned too.
        ASSERT_EQ (data.getColumn (index).id, expected.id);

        EXPECT_EQ (text (expected.id, full), juce::String::fromUTF8 (expected.fullDisplay));
        EXPECT_EQ (text (expected.id, full, true), juce::String::fromUTF8 (expected.fullCsv));
        EXPECT_EQ (text (expected.id, defaults), juce::String::fromUTF8 (expected.defaultDisplay));
        EXPECT_EQ (text (expected.id, defaults, true), juce::String::fromUTF8 (expected.defaultCsv));
    }
}

TEST_F (ColumnTextForms, SampleRates)
{
    // Rates keep at most six significant digits with no trailing zeros: 44100.123456 becomes
    // 44100.1, 999999 still fits, and 2.5e6 switches to the exponent form 2.5e+06.
    const std::pair<double, const char*> cases[] = {
        { 48000.0, "48000" },
        { 44100.0, "44100" },
        { 0.0, "0" },
        { 22050.5, "22050.5" },
        { 44100.123456, "44100.1" },
        { 999999.0, "999999" },
        { 2.5e6, "2.5e+06" },
    };

    for (const auto& [rate, expected] : cases)
    {
        RtlResult r;
        r.sampleRateHz = rate;
        EXPECT_EQ (bareText (6, r), expected) << rate;
    }
}

TEST_F (ColumnTextForms, LevelsWithOneDecimal)
{
    // One decimal place, rounded to nearest: 12.96 gives 13.0 and 50.125 gives 50.1, while a value
    // rounding to zero keeps its sign, so -0.04 gives -0.0.
    const std::pair<float, const char*> cases[] = {
        { -3.0f, "-3.0" },
        { -250.0f, "-250.0" },
        { -0.04f, "-0.0" },
        { 0.04f, "0.0" },
        { -0.06f, "-0.1" },
        { -47.8f, "-47.8" },
        { 50.125f, "50.1" },
        { 12.96f, "13.0" },
    };

    for (const auto& [level, expected] : cases)
    {
        RtlResult r;
        r.returnLevelDb = level;
        r.noiseFloorDb = level;
        r.correlationFactor = level;

        // The three fields set above are checked through ids 20, 21 and 22, which share the
        // one-decimal form.
        for (int id : { 20, 21, 22 })
            EXPECT_EQ (bareText (id, r), expected) << level << " in column " << id;
    }
}

TEST_F (ColumnTextForms, MeasuredLatencyOnlyWhenValid)
{
    // samplesText and millisecondsText are the expected texts of ids 18 and 19; the text N/A means
    // the column must show N/A.
    struct Case
    {
        int samples;
        double rate;
        bool valid;
        const char* samplesText;
        const char* millisecondsText;
    };

    // Milliseconds are samples x 1000 / rate to three decimals: 240 at 48000 Hz is 5.000, and 1 at
    // 44100 Hz is 0.0227, shown as 0.023. An invalid measurement shows N/A in both columns, even
    // when the sample count and rate are usable.
    const Case cases[] = {
        { 240, 48000.0, true, "240", "5.000" },
        { 1, 44100.0, true, "1", "0.023" },
        { 2, 48000.0, true, "2", "0.042" },
        { 123456, 48000.0, true, "123456", "2572.000" },
        // Exact halves of a thousandth, which dividing first would push below the half.
        { 3009, 48000.0, true, "3009", "62.688" },
        { 12021, 48000.0, true, "12021", "250.438" },
        { 240, 48000.0, false, "N/A", "N/A" },
        { -1, 0.0, false, "N/A", "N/A" },
    };

    for (const auto& c : cases)
    {
        RtlResult r;
        r.latencySamples = c.samples;
        r.sampleRateHz = c.rate;
        r.validMeasurement = c.valid;

        for (auto [id, expected] : { std::pair { 18, c.samplesText }, std::pair { 19, c.millisecondsText } })
        {
            // Numbers go into CSV bare but N/A is text and is quoted, so the expected CSV form
            // depends on which one the case holds.
            const bool isNumber = juce::String (expected) != "N/A";
            EXPECT_EQ (text (id, r), expected);
            EXPECT_EQ (text (id, r, true), isNumber ? juce::String (expected) : "\"N/A\"");
        }
    }
}

TEST_F (ColumnTextForms, MillisecondsAreTheExactQuotientRoundedToThousandths)
{
    // latency x 1000 / rate, worked out in integers: the nearest thousandth, a half going
    // to the even neighbour as the three-decimal form rounds an exact half.
    const auto exactMilliseconds = [] (juce::int64 samples, juce::int64 rate)
    {
        // Counts thousandths of a millisecond: samples / rate seconds, x 1000 for milliseconds, x
        // 1000 again for thousandths.
        const auto numerator = samples * 1000000;
        auto thousandths = numerator / rate;
        // Comparing twice the remainder with the rate tests the fraction against one half without
        // floating point. For 3009 samples at 48000 Hz the quotient is 62687 with remainder 24000;
        // twice that equals the rate and 62687 is odd, so the result rounds to 62688, shown as
        // 62.688.
        const auto twiceRemainder = 2 * (numerator % rate);

        if (twiceRemainder > rate || (twiceRemainder == rate && thousandths % 2 == 1))
            ++thousandths;

        // Splits the thousandths into whole milliseconds and a zero-padded fraction, so 23 becomes
        // 0.023.
        return juce::String (thousandths / 1000) + "." + juce::String (thousandths % 1000).paddedLeft ('0', 3);
    };

    RtlResult r;
    r.validMeasurement = true;

    for (const juce::int64 rate : { 44100, 48000, 96000, 192000 })
    {
        r.sampleRateHz = (double) rate;

        // Tries every count from 1 to 100000 at four common rates. ASSERT stops at the first
        // mismatch, so a fault gives one message rather than thousands.
        for (int samples = 1; samples <= 100000; ++samples)
        {
            r.latencySamples = samples;
            ASSERT_EQ (text (19, r), exactMilliseconds (samples, rate)) << samples << " samples at " << rate << " Hz";
        }
    }
}

TEST_F (ColumnTextForms, MeasurementTypes)
{
    // Each case holds a type value, its name and its sort rank. The out-of-range values 5 and -1
    // get an empty name and rank 0, the same rank as Correlation.
    const std::tuple<int, const char*, int> cases[] = {
        { 0, "None", 3 },
        { 1, "Electric", 1 },
        { 2, "Acoustic", 2 },
        { 3, "Correlation", 0 },
        { 5, "", 0 },
        { -1, "", 0 },
    };

    for (const auto& [type, name, rank] : cases)
    {
        EXPECT_EQ (measurementTypeName (type), name);
        EXPECT_EQ (measurementTypeSortRank (type), rank);

        RtlResult r;
        r.measurementType = type;
        EXPECT_EQ (text (4, r), name);
        // A name is text, so its CSV form is quoted even when the name is empty.
        EXPECT_EQ (text (4, r, true), "\"" + juce::String (name) + "\"");
    }
}

TEST_F (ColumnTextForms, DatesUseDayMonthAbbreviationYearAnd24HourTime)
{
    // juce::Time counts months from zero, so 2 is March and 11 is December, and the final true
    // reads the fields as local time, here UTC. Hours have no leading zero, minutes and seconds
    // always have two digits, and milliseconds are dropped, so 23:59:59.999 shows as 23:59:59.
    const std::pair<juce::Time, const char*> cases[] = {
        { juce::Time (2024, 2, 3, 9, 5, 7, 0, true), "3 Mar 2024 9:05:07" },
        { juce::Time (1999, 11, 31, 23, 59, 59, 999, true), "31 Dec 1999 23:59:59" },
        { juce::Time (2025, 0, 10, 0, 0, 0, 0, true), "10 Jan 2025 0:00:00" },
        { juce::Time (2026, 1, 28, 12, 30, 0, 0, true), "28 Feb 2026 12:30:00" },
        { juce::Time (2026, 3, 1, 13, 0, 9, 0, true), "1 Apr 2026 13:00:09" },
        { juce::Time (2026, 4, 1, 1, 1, 1, 0, true), "1 May 2026 1:01:01" },
        { juce::Time (2026, 5, 1, 0, 0, 0, 0, true), "1 Jun 2026 0:00:00" },
        { juce::Time (2026, 6, 1, 0, 0, 0, 0, true), "1 Jul 2026 0:00:00" },
        { juce::Time (2026, 7, 1, 0, 0, 0, 0, true), "1 Aug 2026 0:00:00" },
        { juce::Time (2026, 8, 1, 0, 0, 0, 0, true), "1 Sep 2026 0:00:00" },
        { juce::Time (2026, 9, 1, 0, 0, 0, 0, true), "1 Oct 2026 0:00:00" },
        { juce::Time (2026, 10, 1, 0, 0, 0, 0, true), "1 Nov 2026 0:00:00" },
    };

    for (const auto& [time, expected] : cases)
    {
        RtlResult r;
        r.dateTime = time;
        EXPECT_EQ (text (1, r), expected);
    }
}

TEST_F (ColumnTextForms, DatesReadAsJuceTimeToStringWritesThem)
{
    // The fixed seed makes the random instants repeat from run to run; they reach about 4e12 ms,
    // some 127 years past 1970.
    juce::Random random (3);

    // POSIX time-zone strings: plain UTC, a fixed zone two hours east, and a zone with
    // daylight-saving rules. The column must match toString with date, time, seconds and 24-hour
    // clock in each one.
    for (const char* zone : { "UTC0", "XST-2", "EST5EDT,M3.2.0,M11.1.0" })
    {
        const ScopedTimeZone timeZone (zone);

        for (int i = 0; i < 2000; ++i)
        {
            RtlResult r;
            r.dateTime = juce::Time ((juce::int64) (random.nextDouble() * 4.0e12));
            ASSERT_EQ (text (1, r), r.dateTime.toString (true, true, true, true)) << zone;
        }
    }
}

TEST_F (ColumnTextForms, DatesAreNeverTranslated)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: French\n\"Mar\" = \"mars\"\n", false));
    // Proves the mapping is live, so a pass below shows that the month name skipped translation.
    ASSERT_EQ (TRANS ("Mar"), "mars");

    RtlResult r;
    r.dateTime = juce::Time (2024, 2, 3, 9, 5, 7, 0, true);
    const auto shown = text (1, r);
    // The global mappings are removed as soon as the text is taken, so the French mapping does not
    // reach later tests.
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    EXPECT_EQ (shown, "3 Mar 2024 9:05:07");
}

TEST_F (ColumnTextForms, DatesAreShownInLocalTime)
{
    RtlResult r;
    r.dateTime = juce::Time (1709456707000); // 3 Mar 2024 09:05:07 UTC

    const ScopedTimeZone twoHoursEast ("XST-2");
    // XST-2 in POSIX notation is two hours ahead of UTC, so 09:05:07 UTC is shown as 11:05:07.
    EXPECT_EQ (text (1, r), "3 Mar 2024 11:05:07");
}

TEST_F (ColumnTextForms, CsvQuoting)
{
    // With quoting on, text is wrapped in double quotes and each inner quote is doubled, while
    // commas and line breaks are kept as they are. With quoting off, the text comes back
    // untouched, even when it is empty.
    const std::tuple<const char*, const char*> cases[] = {
        { "", "\"\"" },
        { "plain", "\"plain\"" },
        { "a, b", "\"a, b\"" },
        { "say \"hi\"", "\"say \"\"hi\"\"\"" },
        { "\"", "\"\"\"\"" },
        { "two\nlines", "\"two\nlines\"" },
    };

    for (const auto& [raw, quoted] : cases)
    {
        EXPECT_EQ (csvQuote (raw, true), quoted);
        EXPECT_EQ (csvQuote (raw, false), raw);
    }
}

TEST_F (ColumnTextForms, NotesSetterStoresTheTextUnchanged)
{
    // setText is a function stored on the column that takes the record and the new text; id 31
    // holds notes.
    const auto setter = data.getColumn (data.getColumnIndex (31)).setText;

    for (const char* note : { "", "  padded  ", "Line 1\nLine 2" })
    {
        auto r = makeFullResult();
        const auto before = r;
        setter (&r, note);

        EXPECT_EQ (r.notes, note);
        // Two other fields are compared with the copy taken before the call, to show that the
        // setter changes only notes.
        EXPECT_EQ (r.deviceName, before.deviceName);
        EXPECT_EQ (r.latencySamples, before.latencySamples);
    }
}

TEST_F (ColumnTextForms, SumsNeverOverflowAnInt)
{
    constexpr auto maxInt = std::numeric_limits<int>::max();
    constexpr auto minInt = std::numeric_limits<int>::min();

    // maxInt + 1 and maxInt + maxInt both overflow an int, so the expected 2147483648 and
    // 4294967294 show the sums are taken in a wider type; for small, minInt - 1 gives -2147483649.
    RtlResult big;
    big.deviceInputLatencySamples = maxInt;
    big.deviceOutputLatencySamples = 1;
    big.numInputs = maxInt;
    big.numOutputs = maxInt;

    RtlResult small;
    small.deviceInputLatencySamples = minInt;
    small.deviceOutputLatencySamples = -1;
    small.numInputs = 5;

    EXPECT_EQ (bareText (17, big), "2147483648");
    EXPECT_EQ (bareText (28, big), "4294967294");
    EXPECT_EQ (bareText (17, small), "-2147483649");

    for (const int columnId : { 17, 28 })
    {
        SCOPED_TRACE (columnId);
        // lessThan must compare the same wide sums; if the int wrapped around, big's sum would
        // turn negative and sort below small.
        const auto& lessThan = data.getColumn (data.getColumnIndex (columnId)).lessThan;
        EXPECT_TRUE (lessThan (&small, &big));
        EXPECT_FALSE (lessThan (&big, &small));
    }
}
