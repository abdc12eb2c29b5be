#pragma once

#include <juce_core/juce_core.h>

/** The one-line text chart of a normalised correlation: one character per lag, darker
    for values closer to the peak.

    @param normalisedLags the correlation divided by its peak magnitude
    @param numLags        number of values in normalisedLags
    @param firstLag       first lag to show
    @param numShown       number of lags to show, clipped to the existing lags
    @param peakThreshold  magnitude from which a lag counts as a peak
    @returns "| ", the characters, then " |"
*/
juce::String makeCorrelationChart (const float* normalisedLags, int numLags, int firstLag, int numShown, float peakThreshold);
