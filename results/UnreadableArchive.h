#pragma once

#include <juce_core/juce_core.h>

/** Keeps a copy of an archive that could not be read beside it, before the program
    replaces it, so that a damaged history can still be rescued by hand.

    The copy is named after the archive, says that it was unreadable and when it was kept
    aside, and never replaces an earlier copy. One line goes to the debug log.
    Returns true when the archive may now be replaced: the copy was made, or there was
    nothing to keep (the file is gone or empty).
*/
bool keepUnreadableArchiveAside (const juce::File& archive, juce::Time whenKept);
