#pragma once

#include <juce_core/juce_core.h>

/** Wraps a text in double quotes for a CSV field when quoted is true, doubling every
    double quote inside it so that a reader gets the text back unchanged; returns the text
    as it is otherwise. */
juce::String csvQuote (const juce::String& text, bool quoted);

/** The display name of a measurement type code ("None", "Electric", "Acoustic",
    "Correlation"); empty for an unknown code. */
juce::String measurementTypeName (int measurementType);

/** Where a measurement type goes in ascending order: "Correlation" and unknown codes
    first, then "Electric", "Acoustic" and last "None". */
int measurementTypeSortRank (int measurementType);
