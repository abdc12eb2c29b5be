#pragma once

#include <juce_core/juce_core.h>

/** Tells the user, in an asynchronous warning box, that one of the program's files could
    not be read and was kept aside under another name, and what the program does without
    it. Shown once, at start, for each file kept aside. */
void showKeptAsideNotice (const juce::String& whatFile, const juce::String& problem, const juce::File& keptCopy, const juce::String& consequence);
