#include "results/ArchiveTextForms.h"
#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The archive renders times and doubles itself for speed; the texts must stay exactly
// those of juce::Time::toISO8601 and juce::XmlElement::setAttribute.

TEST (ArchiveTextForms, TimesAsJuceWritesThemInEveryZone)
{
    juce::Random random (20261212);

    for (const char* zone : { "UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "XST+5:30", "YST-12:45", "EST5EDT,M3.2.0,M11.1.0" })
    {
        SCOPED_TRACE (zone);
        const ScopedTimeZone timeZone (zone);

        for (int i = 0; i < 20000; ++i)
        {
            // Around 1970 to 2100, both sides of the epoch, to the millisecond.
            const auto millis = (juce::int64) ((random.nextDouble() * 4.2e12) - 1.0e11);
            const juce::Time time (millis);
            ASSERT_EQ (ArchiveTextForms::iso8601 (time), time.toISO8601 (true)) << millis;
        }

        for (juce::int64 millis : { (juce::int64) 0, (juce::int64) -1, (juce::int64) -999, (juce::int64) 1711846800000, (juce::int64) 1729990800000 })
            EXPECT_EQ (ArchiveTextForms::iso8601 (juce::Time (millis)), juce::Time (millis).toISO8601 (true)) << millis;
    }
}

TEST (ArchiveTextForms, DoublesAsXmlAttributesWriteThem)
{
    const auto juceForm = [] (double value)
    {
        juce::XmlElement element ("E");
        element.setAttribute ("v", value);
        return element.getStringAttribute ("v");
    };

    const double special[] = { 0.0, -0.0, 1.0e-5, -1.0e-5, 1.00001e-5, 1.0e6, -1.0e6, 999999.9999999999, 999999.0, 1.0, -1.0, 0.1, 0.01, 0.001, 0.0001, 9.99999999999999999, 99.9999999999999999, 1.0e-4, 1.0e-3, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -200.0, -250.0, 48000.0, 44100.0, 2.5e6 };

    for (auto value : special)
        EXPECT_EQ (ArchiveTextForms::xmlDouble (value), juceForm (value)) << value;

    juce::Random random (1212);

    for (int i = 0; i < 200000; ++i)
    {
        const auto value = (random.nextBool() ? -1.0 : 1.0) * std::pow (10.0, random.nextDouble() * 16.0 - 8.0);
        ASSERT_EQ (ArchiveTextForms::xmlDouble (value), juceForm (value)) << value;

        const auto level = (double) (float) (random.nextDouble() * 300.0 - 250.0);
        ASSERT_EQ (ArchiveTextForms::xmlDouble (level), juceForm (level)) << level;

        const auto wholeNumber = std::round (value);
        ASSERT_EQ (ArchiveTextForms::xmlDouble (wholeNumber), juceForm (wholeNumber)) << wholeNumber;
    }
}

TEST (ArchiveTextForms, DatesOutOfRangeOrMalformedReadAsTimeZero)
{
    const ScopedTimeZone timeZone ("CET-1CEST,M3.5.0,M10.5.0/3");

    for (const char* text : { "2024-13-45T25:61:61.000Z", "2024-00-10T10:00:00.000Z", "2023-02-29T10:00:00.000Z", "2024-04-31T10:00:00.000Z", "2024-05-17T24:00:00.000Z", "2024-05-17T14:60:00.000Z", "2024-05-17T14:03:60.000Z", "2024-05-17T14:03:27.512+24:00", "2024-05-17T14:03:27.512+02:60", "2024-05-17T14:03:27.5+02:00", "2024-05-17T14:03:27.512 02:00", "2024-5-17", "yesterday", "" })
        EXPECT_EQ (ArchiveTextForms::timeFromIso8601 (text).toMilliseconds(), 0) << text;

    for (const char* text : { "2024-05-17T14:03:27.512+02:00", "2024-02-29T23:59:59.999Z", "2024-12-31T00:00:00.000-11:30", "2024-05-17", "20240517T140327Z", "2024-05-17T14:03:27Z" })
    {
        EXPECT_EQ (ArchiveTextForms::timeFromIso8601 (text), juce::Time::fromISO8601 (text)) << text;
        EXPECT_NE (ArchiveTextForms::timeFromIso8601 (text).toMilliseconds(), 0) << text;
    }

    const juce::Time now = juce::Time::getCurrentTime();
    EXPECT_EQ (ArchiveTextForms::timeFromIso8601 (ArchiveTextForms::iso8601 (now)), now);
}
