#pragma once

#include <juce_core/juce_core.h>

/** Keeps an archive that could not be read beside it, under another name, before the
    program replaces it, so that a damaged history can still be rescued by hand.

    The kept file is named after the archive, says that it was unreadable and when it was
    kept aside, and never replaces an earlier one. Where the folder allows, it is the
    archive itself under a second name (a hard link, or failing that a rename), which
    costs no space and keeps the file's owner and mode; otherwise it is a copy with the
    archive's mode. The archive that replaces it can be read and written by its owner,
    keeping the rest of its mode. Anything but a regular file in the archive's place (a FIFO, a device,
    a folder, or a link to one) is never read, kept or replaced. One line goes to the debug
    log, naming the problem when one is given.
    Returns true when the archive may now be replaced: it was kept (and keptAs, when given,
    names the kept file), or there was nothing to keep (the file is gone or empty).
*/
bool keepUnreadableArchiveAside (const juce::File& archive,
                                 juce::Time whenKept,
                                 const juce::String& problem = {},
                                 juce::File* keptAs = nullptr);
