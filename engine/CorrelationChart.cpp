#include "engine/CorrelationChart.h"

#include "core/FloatTolerance.h"

#include <cmath>
#include <cstring>

namespace
{
/** A chart character as its UTF-8 bytes. */
struct ChartCharacter
{
    char bytes[3];
    int length;
};

const ChartCharacter fullBlock { { '\xe2', '\x96', '\x88' }, 3 };
const ChartCharacter darkShade { { '\xe2', '\x96', '\x93' }, 3 };
const ChartCharacter hash { { '#' }, 1 };

// The characters below "#", by how many of the thresholds 0.05, 0.15, 0.3, 0.45 and 0.6
// a magnitude reaches.
const ChartCharacter lowCharacters[] = {
    { { ' ' }, 1 }, // also for a value that is not a number
    { { '\xc2', '\xb7' }, 2 }, // middle dot
    { { '-' }, 1 },
    { { '=' }, 1 },
    { { 'o' }, 1 },
    { { 'O' }, 1 },
};

const ChartCharacter& getChartCharacter (float magnitude, float peakThreshold)
{
    // Almost every lag lands here, with no pattern a branch could learn: count instead.
    if (magnitude < 0.8f)
    {
        const int level = (int) (magnitude >= 0.05f) + (int) (magnitude >= 0.15f) + (int) (magnitude >= 0.3f)
                          + (int) (magnitude >= 0.45f) + (int) (magnitude >= 0.6f);
        return lowCharacters[level];
    }

    // Equal to 1 within single-precision rounding.
    if (FloatTolerance::approximatelyEqual (magnitude, 1.0f))
        return fullBlock;
    if (magnitude >= peakThreshold)
        return darkShade;
    if (magnitude >= 0.8f)
        return hash;

    return lowCharacters[0]; // not a number
}
} // namespace

juce::String makeCorrelationChart (const float* normalisedLags, int numLags, int firstLag, int numShown, float peakThreshold)
{
    const int first = juce::jmax (0, firstLag);
    const int end = juce::jmin (numLags, firstLag + numShown);

    // The line is written as UTF-8 bytes into one buffer of its largest size and
    // converted once: appending to a juce::String finds its end anew each time, which
    // made long charts quadratic.
    juce::HeapBlock<char> chart ((size_t) juce::jmax (0, end - first) * sizeof (ChartCharacter::bytes) + 4);
    char* out = chart.get();
    *out++ = '|';
    *out++ = ' ';

    for (int lag = first; lag < end; ++lag)
    {
        const auto& character = getChartCharacter (std::abs (normalisedLags[lag]), peakThreshold);
        std::memcpy (out, character.bytes, sizeof (character.bytes));
        out += character.length;
    }

    *out++ = ' ';
    *out++ = '|';
    return juce::String::fromUTF8 (chart.get(), (int) (out - chart.get()));
}
