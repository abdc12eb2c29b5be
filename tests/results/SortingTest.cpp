/*
 * Tests how the results model orders rows by each column. The fixture builds each row by editing a
 * default record and writes the row's name into its notes, so order() reads the current row order
 * back as names. sortRows, getColumn and getSortColumnIndex work with column indexes. sortedBy
 * therefore turns an id into an index with getColumnIndex first. The cases cover numeric, date,
 * text, boolean and sum columns and the derived milliseconds. They also cover the rank of
 * measurement types, strict weak ordering on awkward values, indexes outside the catalogue, and
 * keeping the sort when a result is added. The last case checks the text-column sort against a
 * plain std::sort.
 */
#include "ResultsTestSupport.h"
#include "results/LogTableData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
using Edit = std::function<void (RtlResult&)>;

/** A model whose rows are made by the given edits of a default record; each row's notes
    name it, so that an order can be read back as a list of names. */
class Sorting : public testing::Test
{
protected:
    // Each edit runs on a fresh default record before the name is set, so the name always replaces
    // any notes an edit sets.
    void addRows (const std::vector<std::pair<const char*, Edit>>& rows)
    {
        for (const auto& [name, edit] : rows)
        {
            RtlResult r;
            edit (r);
            r.notes = name;
            data.addResult (r);
        }
    }

    juce::StringArray order() const
    {
        juce::StringArray names;

        for (const auto& row : data.getRows())
            names.add (row->notes);

        return names;
    }

    // Takes a column id, not an index, and returns the names joined by spaces.
    juce::String sortedBy (int columnId, bool forwards)
    {
        data.sortRows (data.getColumnIndex (columnId), forwards);
        return order().joinIntoString (" ");
    }

    ScratchFolder folder;
    LogTableData data { folder.archive() };
};

// Sets validity apart from the sample count, so that invalid rows can hold any count.
Edit latency (int samples, bool valid)
{
    return [=] (RtlResult& r)
    {
        r.latencySamples = samples;
        r.validMeasurement = valid;
    };
}

// Valid only for a positive count, so rows with -1 and 0 samples are both invalid.
Edit latencyAtRate (int samples, double rate)
{
    return [=] (RtlResult& r)
    {
        r.latencySamples = samples;
        r.sampleRateHz = rate;
        r.validMeasurement = samples > 0;
    };
}
} // namespace

TEST_F (Sorting, NumericColumnsInBothDirections)
{
    addRows ({ { "b", [] (RtlResult& r)
                 { r.bufferSizeSamples = 256; } },
               { "c", [] (RtlResult& r)
                 { r.bufferSizeSamples = 1024; } },
               { "a", [] (RtlResult& r)
                 { r.bufferSizeSamples = 64; } } });

    // By id 8, the rows order by bufferSizeSamples: 64, 256, 1024.
    EXPECT_EQ (sortedBy (8, true), "a b c");
    EXPECT_EQ (sortedBy (8, false), "c b a");
}

TEST_F (Sorting, DateTimeByMilliseconds)
{
    addRows ({ { "later", [] (RtlResult& r)
                 { r.dateTime = juce::Time (1000001); } },
               { "earliest", [] (RtlResult& r)
                 { r.dateTime = juce::Time (-5); } },
               { "early", [] (RtlResult& r)
                 { r.dateTime = juce::Time (1000000); } } });

    // Times compare by milliseconds, so -5 comes before 1000000, which comes before 1000001.
    EXPECT_EQ (sortedBy (1, true), "earliest early later");
    EXPECT_EQ (sortedBy (1, false), "later early earliest");
}

TEST_F (Sorting, TextColumnsIgnoreCaseAndCompareDigitRunsByValue)
{
    addRows ({ { "dev10", [] (RtlResult& r)
                 { r.deviceName = "Device 10"; } },
               { "DEV2", [] (RtlResult& r)
                 { r.deviceName = "DEVICE 2"; } },
               { "alpha", [] (RtlResult& r)
                 { r.deviceName = "alpha"; } },
               { "Beta", [] (RtlResult& r)
                 { r.deviceName = "Beta"; } } });

    // Case is ignored and digit runs compare by value, so "DEVICE 2" comes before "Device 10"
    // although the character 1 comes before 2.
    EXPECT_EQ (sortedBy (3, true), "alpha Beta DEV2 dev10");
    EXPECT_EQ (sortedBy (3, false), "dev10 DEV2 Beta alpha");
}

TEST_F (Sorting, BooleansFalseFirst)
{
    addRows ({ { "valid", latency (240, true) }, { "invalid", latency (-1, false) } });

    // false sorts before true, so the invalid row leads forwards.
    EXPECT_EQ (sortedBy (23, true), "invalid valid");
    EXPECT_EQ (sortedBy (23, false), "valid invalid");
}

TEST_F (Sorting, SumColumnsCompareTheSum)
{
    addRows ({ { "100+20", [] (RtlResult& r)
                 { r.deviceInputLatencySamples = 100; r.deviceOutputLatencySamples = 20; } },
               { "50+50", [] (RtlResult& r)
                 { r.deviceInputLatencySamples = 50; r.deviceOutputLatencySamples = 50; } } });
    // The sums are 100 and 120. In the second pair, 4+4 = 8 comes before 1+8 = 9 although 1 < 4,
    // so the sum decides and not the first term.
    EXPECT_EQ (sortedBy (17, true), "50+50 100+20");

    data.clearRows();
    addRows ({ { "1+8", [] (RtlResult& r)
                 { r.numInputs = 1; r.numOutputs = 8; } },
               { "4+4", [] (RtlResult& r)
                 { r.numInputs = 4; r.numOutputs = 4; } } });
    EXPECT_EQ (sortedBy (28, true), "4+4 1+8");
}

TEST_F (Sorting, MeasuredLatencyOrdersByStoredSamplesWhetherValidOrNot)
{
    addRows ({ { "500", latency (500, true) },
               { "invalid", latency (-1, false) },
               { "30", latency (30, true) },
               { "archived-invalid", latency (0, false) } });

    // Only the stored count decides: -1, 0, 30, 500. The validity flag is not consulted.
    EXPECT_EQ (sortedBy (18, true), "invalid archived-invalid 30 500");
    EXPECT_EQ (sortedBy (18, false), "500 30 archived-invalid invalid");
}

TEST_F (Sorting, MeasuredMillisecondsOrdersByUnroundedQuotient)
{
    addRows ({ { "5.44ms", latencyAtRate (240, 44100.0) },
               { "5.00ms", latencyAtRate (240, 48000.0) },
               { "4.99ms", latencyAtRate (220, 44100.0) },
               { "invalid", latencyAtRate (-1, 48000.0) } });

    // Samples over rate, unrounded: 220/44100 is about 4.989 ms, 240/48000 is 5.000 ms and
    // 240/44100 about 5.442 ms. -1/48000 is negative and leads.
    EXPECT_EQ (sortedBy (19, true), "invalid 4.99ms 5.00ms 5.44ms");
    EXPECT_EQ (sortedBy (19, false), "5.44ms 5.00ms 4.99ms invalid");
}

TEST_F (Sorting, MeasuredMillisecondsWithoutSampleRate)
{
    // Archive rows without a sample rate: -1/0 is minus infinity, 240/0 plus infinity and
    // 0/0 not a number, which goes after everything.
    addRows ({ { "no-rate-240", latencyAtRate (240, 0.0) },
               { "5.00ms", latencyAtRate (240, 48000.0) },
               { "no-rate-none", latencyAtRate (0, 0.0) },
               { "no-rate-invalid", latencyAtRate (-1, 0.0) },
               { "0ms", latencyAtRate (0, 48000.0) } });

    EXPECT_EQ (sortedBy (19, true), "no-rate-invalid 0ms 5.00ms no-rate-240 no-rate-none");
    // Backwards is the exact reverse, so the not-a-number row comes first.
    EXPECT_EQ (sortedBy (19, false), "no-rate-none no-rate-240 5.00ms 0ms no-rate-invalid");
}

TEST_F (Sorting, MeasurementTypeByRank)
{
    addRows ({ { "None", [] (RtlResult& r)
                 { r.measurementType = 0; } },
               { "Electric", [] (RtlResult& r)
                 { r.measurementType = 1; } },
               { "Acoustic", [] (RtlResult& r)
                 { r.measurementType = 2; } },
               { "Correlation", [] (RtlResult& r)
                 { r.measurementType = 3; } } });

    // Rank is not the stored number: type 3 first, then 1 and 2, and 0 last.
    EXPECT_EQ (sortedBy (4, true), "Correlation Electric Acoustic None");
    EXPECT_EQ (sortedBy (4, false), "None Acoustic Electric Correlation");
}

TEST_F (Sorting, UnnamedMeasurementTypeRanksWithCorrelation)
{
    RtlResult unnamed, correlation, electric;
    unnamed.measurementType = 7;
    correlation.measurementType = 3;
    electric.measurementType = 1;
    // Takes the comparator itself, because a sort cannot show that two rows are equivalent.
    const auto lessThan = data.getColumn (data.getColumnIndex (4)).lessThan;

    // Neither of type 7 and type 3 is less than the other, so an unnamed type is equivalent to 3;
    // both come before 1.
    EXPECT_FALSE (lessThan (&unnamed, &correlation));
    EXPECT_FALSE (lessThan (&correlation, &unnamed));
    EXPECT_TRUE (lessThan (&unnamed, &electric));
}

// std::sort needs a strict weak order from every column, including on rows that an edited
// archive can hold (no sample rate, levels that are not numbers, infinities).
TEST_F (Sorting, EveryColumnIsAStrictWeakOrderOnAwkwardRows)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();
    std::vector<RtlResult> rows;

    // 4 rates × 3 counts × 3 levels give 36 rows. Quotients include 0/0, -1/0 and values over NaN
    // and infinity, and device names differ only in case.
    for (double rate : { 0.0, 48000.0, nan, inf })
        for (int samples : { -1, 0, 240 })
            for (float level : { -200.0f, (float) nan, (float) -inf })
            {
                RtlResult r;
                r.sampleRateHz = rate;
                r.latencySamples = samples;
                r.validMeasurement = samples > 0;
                r.returnLevelDb = r.noiseFloorDb = r.correlationFactor = level;
                r.deviceName = samples > 0 ? "b" : "B";
                rows.push_back (r);
            }

    for (const auto& column : data.getColumns())
    {
        SCOPED_TRACE (column.id);
        const auto less = [&] (size_t i, size_t j)
        { return column.lessThan (&rows[i], &rows[j]); };
        const auto equivalent = [&] (size_t i, size_t j)
        { return ! less (i, j) && ! less (j, i); };
        int failures = 0;

        // Checks, for every triple, that less is irreflexive and transitive and that equivalence
        // is transitive: 36³ = 46656 triples per column. The loop stops after the first a that had
        // a failure.
        for (size_t a = 0; a < rows.size() && failures == 0; ++a)
        {
            failures += less (a, a) ? 1 : 0;

            for (size_t b = 0; b < rows.size(); ++b)
                for (size_t c = 0; c < rows.size(); ++c)
                {
                    if (less (a, b) && less (b, c) && ! less (a, c))
                        ++failures;

                    if (equivalent (a, b) && equivalent (b, c) && ! equivalent (a, c))
                        ++failures;
                }
        }

        EXPECT_EQ (failures, 0);
    }
}

TEST_F (Sorting, SortRowsStoresTheSortAndIgnoresIndexesOutsideTheCatalogue)
{
    addRows ({ { "extended", [] (RtlResult& r)
                 { r.extendedMode = true; } },
               { "normal", [] (RtlResult&) {} } });

    // Index 34 orders by extendedMode, false first, and becomes the stored sort. Indexes 35 and -1
    // below change neither the order nor the stored sort.
    data.sortRows (34, true);
    EXPECT_EQ (order().joinIntoString (" "), "normal extended");
    EXPECT_EQ (data.getSortColumnIndex(), 34);
    EXPECT_TRUE (data.isSortedForwards());

    for (int index : { 35, -1 })
    {
        data.sortRows (index, false);
        EXPECT_EQ (order().joinIntoString (" "), "normal extended");
        EXPECT_EQ (data.getSortColumnIndex(), 34);
        EXPECT_TRUE (data.isSortedForwards());
    }
}

TEST_F (Sorting, AddResultKeepsTheCurrentSort)
{
    addRows ({ { "-90", [] (RtlResult& r)
                 { r.noiseFloorDb = -90.0f; } },
               { "-60", [] (RtlResult& r)
                 { r.noiseFloorDb = -60.0f; } },
               { "-120", [] (RtlResult& r)
                 { r.noiseFloorDb = -120.0f; } } });

    // Backwards by index 22, -60 comes before -90 and -120. The -70 row added after it lands
    // between -60 and -90 without another sortRows.
    data.sortRows (22, false);
    EXPECT_EQ (data.getSortColumnIndex(), 22);
    EXPECT_FALSE (data.isSortedForwards());
    EXPECT_EQ (order().joinIntoString (" "), "-60 -90 -120");

    addRows ({ { "-70", [] (RtlResult& r)
                 { r.noiseFloorDb = -70.0f; } } });
    EXPECT_EQ (order().joinIntoString (" "), "-60 -70 -90 -120");
}

TEST_F (Sorting, NewestResultGoesFirstWhenSortedByDateBackwards)
{
    // The sort is set before any row exists, so each added row is placed by it, and the newest
    // leads whatever the order of adding.
    data.sortRows (0, false);
    addRows ({ { "old", [] (RtlResult& r)
                 { r.dateTime = juce::Time (1000); } },
               { "newest", [] (RtlResult& r)
                 { r.dateTime = juce::Time (3000); } },
               { "middle", [] (RtlResult& r)
                 { r.dateTime = juce::Time (2000); } } });

    EXPECT_EQ (order().joinIntoString (" "), "newest middle old");
}

TEST_F (Sorting, NotesSortAlthoughTheHeaderCannotSortThem)
{
    addRows ({ { "zebra", [] (RtlResult&) {} }, { "Apple", [] (RtlResult&) {} }, { "mango", [] (RtlResult&) {} } });

    // Index 33 cannot be sorted from the header, yet sortRows still orders by it with case
    // ignored, so Apple comes before mango.
    EXPECT_FALSE (data.getColumn (33).sortable);
    data.sortRows (33, true);
    EXPECT_EQ (order().joinIntoString (" "), "Apple mango zebra");
}

// A sort by a text column orders each distinct text once and then places the rows; the
// rows must land exactly as a sort of the rows themselves with the column's comparator
// puts them: at every place, a row equivalent to the one that sort puts there.
TEST_F (Sorting, TextColumnsSortAsTheirComparatorSortsTheRows)
{
    // The pieces mix case, characters outside ASCII, digit runs with leading zeros, a space and
    // punctuation. Joined a few at a time, they make many texts that are equal or equivalent under
    // the comparator.
    const char* const pieces[] = { "a", "A", "b", "B", "z", "\xc3\xa9", "\xc3\x89", "\xc3\x9f", "\xce\xa9", "\xe2\x84\x96", "0", "00", "1", "2", "9", "10", "010", " ", "-", "_", "x" };
    // A fixed seed gives the same 600 rows on every run.
    juce::Random random (23);
    const auto someText = [&]
    {
        juce::String text;

        // nextInt (5) gives 0 to 4 pieces, so some texts are empty.
        for (int n = random.nextInt (5); --n >= 0;)
            text += juce::String::fromUTF8 (pieces[random.nextInt ((int) std::size (pieces))]);

        return text;
    };

    for (int i = 0; i < 600; ++i)
    {
        RtlResult r;
        r.deviceTypeName = someText();
        r.deviceName = someText();
        r.activeInput = someText();
        r.notes = someText();
        data.addResult (r);
    }

    // Ids 2, 3 and 5 and the notes column each hold their own random text.
    for (const int columnId : { 2, 3, 5, ResultColumn::notesId })
        for (const bool forwards : { true, false })
        {
            SCOPED_TRACE (juce::String (columnId) + (forwards ? " forwards" : " backwards"));
            const auto column = data.getColumn (data.getColumnIndex (columnId));
            const auto less = [&] (const RtlResult* a, const RtlResult* b)
            { return forwards ? column.lessThan (a, b) : column.lessThan (b, a); };

            std::vector<const RtlResult*> expected;

            for (const auto& row : data.getRows())
                expected.push_back (row.get());

            // The reference order: std::sort of the rows themselves with the same comparator, in
            // the same direction.
            std::sort (expected.begin(), expected.end(), less);
            data.sortRows (data.getColumnIndex (columnId), forwards);

            std::vector<const RtlResult*> actual;

            for (const auto& row : data.getRows())
                actual.push_back (row.get());

            // Both orders must hold exactly the same rows, so no row may be lost or repeated.
            ASSERT_TRUE (std::is_permutation (actual.begin(), actual.end(), expected.begin(), expected.end()));
            int misplaced = 0;

            // Equivalent rows may fall in any order, so a place counts as misplaced only when its
            // two rows differ under the comparator, not merely as pointers.
            for (size_t i = 0; i < actual.size(); ++i)
                misplaced += less (actual[i], expected[i]) || less (expected[i], actual[i]) ? 1 : 0;

            EXPECT_EQ (misplaced, 0);
        }
}
