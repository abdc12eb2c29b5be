#pragma once

#include <juce_core/juce_core.h>

/** The archive's texts of a time and of a double: the same text as
    juce::Time::toISO8601 (true) and juce::XmlElement::setAttribute with a double give,
    made with a fraction of their work (saving a large log renders tens of thousands). */
namespace ArchiveTextForms
{
/** Local date and time with milliseconds and the UTC offset, e.g. 2024-05-17T14:03:27.512+02:00. */
juce::String iso8601 (juce::Time time);

/** The double form of JUCE's XML attributes: -200.0, -6.199999809265137, 2.5e6, 0.0. */
juce::String xmlDouble (double value);
} // namespace ArchiveTextForms
