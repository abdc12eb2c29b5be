#pragma once

#include <juce_core/juce_core.h>

/** The archive's texts of a time and of a double, made with a fraction of the work of
    JUCE's own (saving a large log renders tens of thousands), and read back to the same
    value.
*/
namespace ArchiveTextForms
{
/** Local date and time with milliseconds and the UTC offset in force at that instant,
    e.g. 2024-05-17T14:03:27.512+02:00. A year outside 0000 to 9999 is written with a sign
    and at least four digits (+10000, -0001). Where the local offset is not a whole number
    of minutes (the local mean time of dates before time zones), the time is written in
    UTC, since an offset holds hours and minutes only. */
juce::String iso8601 (juce::Time time);

/** Reads the forms that juce::Time::fromISO8601 reads and the signed years that iso8601
    writes; a field out of range (month 13, day 45, hour 25), a text that is no date, or
    an instant that no juce::Time can hold gives the time 0. */
juce::Time timeFromIso8601 (const juce::String& text);

/** The double form of JUCE's XML attributes: -200.0, -6.199999809265137, 2.5e6, 0.0. Where
    that form would not read back as the same double (the largest double, some values
    with seventeen significant digits), the shortest text that does. */
juce::String xmlDouble (double value);

/** The double form of the value widened to double, which reads back as the same float once
    narrowed; where it would not, the shortest text that does. */
juce::String xmlFloat (float value);
} // namespace ArchiveTextForms
