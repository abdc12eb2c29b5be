#pragma once

#include <juce_core/juce_core.h>

/** A name beside a file that the program could not read, for the file kept aside under it
    (the results archive, the settings): named after the original, saying that it was
    unreadable and when it was kept, and naming no existing file. */
juce::File chooseNameForKeptCopy (const juce::File& original, juce::Time whenKept);
