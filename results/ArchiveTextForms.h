#pragma once

#include <juce_core/juce_core.h>

/** The archive's texts of a time and of a double: the same text as
    juce::Time::toISO8601 (true) and juce::XmlElement::setAttribute with a double give,
    made with a fraction of their work (saving a large log renders tens of thousands). */
namespace ArchiveTextForms
{
/** Local date and time with milliseconds and the UTC offset, e.g. 2024-05-17T14:03:27.512+02:00. */
juce::String iso8601 (juce::Time time);

/** Reads the forms that juce::Time::fromISO8601 reads, but where that would roll a field
    that is out of range over into the next (month 13, day 45, hour 25), or misread a
    text that is no date, this gives the time 0. */
juce::Time timeFromIso8601 (const juce::String& text);

/** The double form of JUCE's XML attributes: -200.0, -6.199999809265137, 2.5e6, 0.0. */
juce::String xmlDouble (double value);
} // namespace ArchiveTextForms
