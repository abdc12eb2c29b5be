#pragma once

#include <juce_core/juce_core.h>

/** The number at the start of a text as the C library's atoi reads it (white space
    skipped, an optional sign, then decimal digits up to the first other character; 0 when
    there are none), but held to the range of int where atoi's result would be undefined:
    the texts it reads come from files and from the network. */
int readLeadingInt (juce::CharPointer_UTF8 text);
int readLeadingInt (const juce::String& text);
