/*
 * Tests the text forms the results archive uses for times and numbers. iso8601 writes a juce::Time
 * with the local offset in force at that instant, and timeFromIso8601 reads such text back to the
 * same millisecond. xmlDouble and xmlFloat write numbers for XML attributes. Time cases run under
 * a zone set by ScopedTimeZone, and their results are compared with hand-worked strings or checked
 * by round trips. Malformed or impossible dates read as time zero, while well-formed text must
 * read as juce::Time::fromISO8601 reads it.
 */
#include "results/ArchiveTextForms.h"
#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace
{
// One row of the table: the zone to format under, the instant, and the exact text expected in both
// directions.
struct ZonedCase
{
    // A zone name handed to ScopedTimeZone before the instant is formatted or parsed.
    const char* zone;
    // Milliseconds since 1970-01-01T00:00Z; negative values lie before 1970.
    juce::int64 instant;
    /** Worked out by hand from the zone's rules: the offset in force at the instant. */
    const char* text;
};

// Both sides of both changes of 2024 in three zones, dates before 1970, local mean time
// (an offset in seconds, written in UTC), and years beyond four digits.
const ZonedCase zonedCases[] = {
    { "America/New_York", utcMillis (2024, 3, 10, 6, 59, 59, 999), "2024-03-10T01:59:59.999-05:00" },
    { "America/New_York", utcMillis (2024, 3, 10, 7, 0, 0, 0), "2024-03-10T03:00:00.000-04:00" },
    { "America/New_York", utcMillis (2024, 11, 3, 5, 30, 0, 0), "2024-11-03T01:30:00.000-04:00" },
    { "America/New_York", utcMillis (2024, 11, 3, 5, 59, 59, 999), "2024-11-03T01:59:59.999-04:00" },
    { "America/New_York", utcMillis (2024, 11, 3, 6, 0, 0, 0), "2024-11-03T01:00:00.000-05:00" },
    { "America/New_York", utcMillis (2024, 11, 3, 6, 30, 0, 0), "2024-11-03T01:30:00.000-05:00" },
    { "America/New_York", utcMillis (1969, 7, 20, 20, 17, 40, 0), "1969-07-20T16:17:40.000-04:00" },
    { "America/New_York", utcMillis (1969, 1, 15, 12, 0, 0, 1), "1969-01-15T07:00:00.001-05:00" },
    { "America/New_York", utcMillis (1800, 1, 1, 0, 0, 0, 0), "1800-01-01T00:00:00.000Z" },
    { "Europe/Berlin", utcMillis (2024, 3, 31, 0, 59, 59, 999), "2024-03-31T01:59:59.999+01:00" },
    { "Europe/Berlin", utcMillis (2024, 3, 31, 1, 0, 0, 0), "2024-03-31T03:00:00.000+02:00" },
    { "Europe/Berlin", utcMillis (2024, 10, 27, 0, 59, 59, 999), "2024-10-27T02:59:59.999+02:00" },
    { "Europe/Berlin", utcMillis (2024, 10, 27, 1, 0, 0, 0), "2024-10-27T02:00:00.000+01:00" },
    { "Europe/Berlin", utcMillis (1969, 7, 20, 20, 17, 40, 0), "1969-07-20T21:17:40.000+01:00" },
    { "Europe/Berlin", utcMillis (9999, 12, 31, 23, 30, 0, 0), "+10000-01-01T00:30:00.000+01:00" },
    { "America/St_Johns", utcMillis (2024, 3, 10, 5, 29, 59, 999), "2024-03-10T01:59:59.999-03:30" },
    { "America/St_Johns", utcMillis (2024, 3, 10, 5, 30, 0, 0), "2024-03-10T03:00:00.000-02:30" },
    { "America/St_Johns", utcMillis (2024, 11, 3, 4, 29, 59, 999), "2024-11-03T01:59:59.999-02:30" },
    { "America/St_Johns", utcMillis (2024, 11, 3, 4, 30, 0, 0), "2024-11-03T01:00:00.000-03:30" },
    { "UTC", -1, "1969-12-31T23:59:59.999Z" },
    { "UTC", -999, "1969-12-31T23:59:59.001Z" },
    { "UTC", -14182940000, "1969-07-20T20:17:40.000Z" },
    { "UTC", utcMillis (10000, 1, 1, 0, 0, 0, 0), "+10000-01-01T00:00:00.000Z" },
    { "UTC", utcMillis (1, 1, 1, 0, 0, 0, 0) - 1, "0000-12-31T23:59:59.999Z" },
    { "UTC", utcMillis (0, 1, 1, 0, 0, 0, 0) - 1, "-0001-12-31T23:59:59.999Z" },
};
} // namespace

// Each row is checked both ways. On 2024-11-03 in New York, 05:30Z and 06:30Z both print as local
// 01:30, with -04:00 and -05:00. Only the written offset tells them apart, so reading must apply
// the offset rather than the zone's rules.
TEST (ArchiveTextForms, TimesCarryTheOffsetInForceAtTheInstant)
{
    for (const auto& c : zonedCases)
    {
        // Declared inside the loop, so it lives for one iteration and each row is formatted and
        // parsed under its own zone.
        const ScopedTimeZone timeZone (c.zone);
        // The streamed zone and instant name the failing row.
        EXPECT_EQ (ArchiveTextForms::iso8601 (juce::Time (c.instant)), c.text) << c.zone << " " << c.instant;
        EXPECT_EQ (ArchiveTextForms::timeFromIso8601 (c.text).toMilliseconds(), c.instant) << c.text;
    }
}

// Every instant must survive a write and a read, including the int64 extremes. Those lie hundreds
// of millions of years from 1970, so they need signed years wider than four digits.
TEST (ArchiveTextForms, EveryTimeReadsBackAsTheSameInstant)
{
    juce::Random random (20261212);
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    constexpr auto smallest = std::numeric_limits<juce::int64>::min();

    // Asia/Kolkata and Pacific/Chatham add offsets that are not whole hours, so the offset's
    // minutes must be written and read.
    for (const char* zone : { "UTC", "Europe/Berlin", "America/New_York", "America/St_Johns", "Asia/Kolkata", "Pacific/Chatham" })
    {
        SCOPED_TRACE (zone);
        const ScopedTimeZone timeZone (zone);

        for (const auto millis : { smallest, smallest + 1, largest, largest - 1, juce::int64 { 0 }, juce::int64 { -1 } })
            EXPECT_EQ (ArchiveTextForms::timeFromIso8601 (ArchiveTextForms::iso8601 (juce::Time (millis))).toMilliseconds(), millis);

        // ASSERT_EQ ends the test at the first mismatch, so 20000 draws cannot flood the output
        // with failures.
        for (int i = 0; i < 20000; ++i)
        {
            // Half around 1900 to 2100, half anywhere a juce::Time reaches.
            const auto millis = i % 2 == 0 ? (juce::int64) ((random.nextDouble() * 6.3e12) - 2.2e12) : random.nextInt64();
            const auto text = ArchiveTextForms::iso8601 (juce::Time (millis));
            ASSERT_EQ (ArchiveTextForms::timeFromIso8601 (text).toMilliseconds(), millis) << text;
        }
    }
}

// xmlDouble must match JUCE's attribute text wherever that text reads back exactly, and otherwise
// give short text that does. xmlFloat must match JUCE's text for every float.
TEST (ArchiveTextForms, DoublesAsXmlAttributesWriteThem)
{
    // The text JUCE itself writes for a double attribute, taken through a throwaway XmlElement.
    const auto juceForm = [] (double value)
    {
        juce::XmlElement element ("E");
        element.setAttribute ("v", value);
        return element.getStringAttribute ("v");
    };

    // Signed zeros, values near the powers of ten at both ends of the range, infinities, the
    // largest finite double, the smallest denormal, and some negative and whole values.
    const double special[] = { 0.0, -0.0, 1.0e-5, -1.0e-5, 1.00001e-5, 1.0e6, -1.0e6, 999999.9999999999, 999999.0, 1.0, -1.0, 0.1, 0.01, 0.001, 0.0001, 9.99999999999999999, 99.9999999999999999, 1.0e-4, 1.0e-3, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -200.0, -250.0, 48000.0, 44100.0, 2.5e6 };

    // JUCE's form wherever it reads back as the same double; the shortest text that does
    // elsewhere.
    const auto expectReadsBackInJucesFormWherePossible = [&] (double value)
    {
        const auto form = ArchiveTextForms::xmlDouble (value);
        // Whether JUCE's own text loses the value when read back, which decides which of the two
        // expectations below applies.
        const auto juceReadsBack = juceForm (value).getDoubleValue() == value;

        // JUCE's reader makes 0 of what lies below the smallest normal double, in any form.
        if (juceReadsBack || (value != 0.0 && std::abs (value) < std::numeric_limits<double>::min()))
            return testing::AssertionResult (form == juceForm (value)) << value << ": " << form << " where JUCE writes " << juceForm (value);

        // 24 characters is the longest shortest form. For example, -1.2345678901234567e-308 has a
        // sign, 17 digits, a point and a five-character exponent, which totals 24.
        return testing::AssertionResult (form.getDoubleValue() == value && form.length() <= 24) << value << ": " << form;
    };

    for (auto value : special)
        EXPECT_TRUE (expectReadsBackInJucesFormWherePossible (value));

    // The largest double takes all 17 significant digits and a bare exponent with no plus sign.
    EXPECT_EQ (ArchiveTextForms::xmlDouble (std::numeric_limits<double>::max()), "1.7976931348623157e308");
    EXPECT_EQ (ArchiveTextForms::xmlDouble (std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ (ArchiveTextForms::xmlDouble (-std::numeric_limits<double>::infinity()), "-inf");

    juce::Random random (1212);

    for (int i = 0; i < 200000; ++i)
    {
        // A random sign times 10 raised to a uniform power from -8 to 8, so every decade from 1e-8
        // to 1e8 is drawn about equally often.
        const auto value = (random.nextBool() ? -1.0 : 1.0) * std::pow (10.0, random.nextDouble() * 16.0 - 8.0);
        ASSERT_TRUE (expectReadsBackInJucesFormWherePossible (value));

        // A level is a float, whose form in JUCE's digits always narrows back to it.
        const auto level = (float) (random.nextDouble() * 300.0 - 250.0);
        // The float is widened to double before JUCE formats it, so xmlFloat must give that same
        // text.
        ASSERT_EQ (ArchiveTextForms::xmlFloat (level), juceForm ((double) level)) << level;

        // Rounding adds whole numbers up to about 1e8. Values below 0.5 in size round to zero,
        // which checks the zero case again.
        const auto wholeNumber = std::round (value);
        ASSERT_TRUE (expectReadsBackInJucesFormWherePossible (wholeNumber));
    }
}

TEST (ArchiveTextForms, DatesOutOfRangeOrMalformedReadAsTimeZero)
{
    // A POSIX TZ rule string rather than a zone name, so parsing is also tried under that form of
    // zone setting.
    const ScopedTimeZone timeZone ("CET-1CEST,M3.5.0,M10.5.0/3");

    // Each text breaks one rule: month 13 or 0, 29 February in 2023, 31 April, hour 24, minute or
    // second 60, offset hour 24 or offset minute 60, a one-digit fraction, a space in place of the
    // offset's sign, an unpadded month, words, and empty text.
    for (const char* text : { "2024-13-45T25:61:61.000Z", "2024-00-10T10:00:00.000Z", "2023-02-29T10:00:00.000Z", "2024-04-31T10:00:00.000Z", "2024-05-17T24:00:00.000Z", "2024-05-17T14:60:00.000Z", "2024-05-17T14:03:60.000Z", "2024-05-17T14:03:27.512+24:00", "2024-05-17T14:03:27.512+02:60", "2024-05-17T14:03:27.5+02:00", "2024-05-17T14:03:27.512 02:00", "2024-5-17", "yesterday", "" })
        EXPECT_EQ (ArchiveTextForms::timeFromIso8601 (text).toMilliseconds(), 0) << text;

    // Valid forms beyond the archive's own: an offset, a leap day, a half-hour negative offset, a
    // date alone, the compact form without separators, and no fraction. These must agree with
    // JUCE's reader and must not fall back to zero.
    for (const char* text : { "2024-05-17T14:03:27.512+02:00", "2024-02-29T23:59:59.999Z", "2024-12-31T00:00:00.000-11:30", "2024-05-17", "20240517T140327Z", "2024-05-17T14:03:27Z" })
    {
        EXPECT_EQ (ArchiveTextForms::timeFromIso8601 (text), juce::Time::fromISO8601 (text)) << text;
        EXPECT_NE (ArchiveTextForms::timeFromIso8601 (text).toMilliseconds(), 0) << text;
    }

    const juce::Time now = juce::Time::getCurrentTime();
    // The current time carries arbitrary milliseconds, so it checks a live instant under the POSIX
    // zone set above.
    EXPECT_EQ (ArchiveTextForms::timeFromIso8601 (ArchiveTextForms::iso8601 (now)), now);
}
