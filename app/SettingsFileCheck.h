#pragma once

#include <juce_core/juce_core.h>

/** Checks the settings file before JUCE's properties file reads it, which JUCE does with
    a reader that follows a document type to other files, recurses once per nesting level
    and slows down with the square of an attribute's escapes. */
namespace SettingsFileCheck
{
/** Ours holds a few hundred bytes. The bound keeps the worst that JUCE's reader of the
    file and of its values can meet to a fraction of a second. */
inline constexpr juce::int64 maximumSettingsBytes = juce::int64 { 64 } * 1024;

/** When the file cannot be read safely, or holds a value that cannot, moves it aside
    under a name that says so and when (one line in the debug log, and a box that tells
    the user), so that the program starts with default settings and the file is not lost.
    Returns whether it did. */
bool setAsideWhenUnsafe (const juce::File& settingsFile, juce::Time now);
} // namespace SettingsFileCheck
