#pragma once

#include <juce_core/juce_core.h>

/** Keeps a copy of an archive that could not be read beside it, before the program
    replaces it, so that a damaged history can still be rescued by hand.

    The copy is named after the archive, says that it was unreadable and when it was kept
    aside, and never replaces an earlier copy. One line goes to the debug log, naming the
    problem when one is given.
    Returns true when the archive may now be replaced: the copy was made (and keptAs, when
    given, names it), or there was nothing to keep (the file is gone or empty).
*/
bool keepUnreadableArchiveAside (const juce::File& archive,
                                 juce::Time whenKept,
                                 const juce::String& problem = {},
                                 juce::File* keptAs = nullptr);

/** A name beside the file for a copy of it kept aside at that time, which names no
    existing file. */
juce::File chooseNameForKeptCopy (const juce::File& original, juce::Time whenKept);
