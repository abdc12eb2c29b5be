#include "engine/CorrelationChart.h"

#include "core/FloatTolerance.h"

#include <cmath>

juce::juce_wchar getCorrelationChartCharacter (float magnitude, float peakThreshold)
{
    // Equal to 1 within single-precision rounding.
    if (FloatTolerance::approximatelyEqual (magnitude, 1.0f))
        return 0x2588; // full block
    if (magnitude >= peakThreshold)
        return 0x2593; // dark shade
    if (magnitude >= 0.8f)
        return '#';
    if (magnitude >= 0.6f)
        return 'O';
    if (magnitude >= 0.45f)
        return 'o';
    if (magnitude >= 0.3f)
        return '=';
    if (magnitude >= 0.15f)
        return '-';
    if (magnitude >= 0.05f)
        return 0x00b7; // middle dot

    return ' '; // also for a value that is not a number
}

juce::String makeCorrelationChart (const float* normalisedLags, int numLags, int firstLag, int numShown, float peakThreshold)
{
    const int first = juce::jmax (0, firstLag);
    const int end = juce::jmin (numLags, firstLag + numShown);

    juce::String chart ("| ");
    chart.preallocateBytes ((size_t) juce::jmax (0, end - first) * 3 + 8);

    for (int lag = first; lag < end; ++lag)
        chart += juce::String::charToString (getCorrelationChartCharacter (std::abs (normalisedLags[lag]), peakThreshold));

    return chart + " |";
}
