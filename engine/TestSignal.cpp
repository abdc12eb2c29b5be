/*
 * Builds the single-channel test signal: silence, with a pattern of alternating half-sine lobes
 * starting a quarter of the way in. Each lobe spans from one boundary entry to the next, and the
 * last lobe runs up to patternLength.
 */
#include "engine/TestSignal.h"

#include "engine/Levels.h"

#include <cmath>

const std::vector<int>& TestSignal::getPulseBoundaries()
{
    // Offsets from the pattern start; each lobe lasts until the next entry, so the entries must
    // rise and the last must stay below patternLength.
    static const std::vector<int> boundaries { 0, 7, 17, 29, 43, 59, 67, 79, 107, 139, 163, 179 };
    return boundaries;
}

void TestSignal::generate (int testLength)
{
    const float amplitude = dbToGain (levelDb);
    const auto& pulseBoundaries = getPulseBoundaries();
    length = testLength;
    patternStart = testLength / 4;

    samples.setSize (1, testLength, false, false, true);
    // The resize keeps no content, so everything outside the pattern is cleared to silence here.
    samples.clear();
    auto* signal = samples.getWritePointer (0);

    const int numLobes = (int) pulseBoundaries.size();

    for (int lobe = 0; lobe < numLobes; ++lobe)
    {
        const int lobeStart = patternStart + pulseBoundaries[(size_t) lobe];
        const int lobeEnd = patternStart + (lobe + 1 < numLobes ? pulseBoundaries[(size_t) lobe + 1] : patternLength);
        const int lobeLength = lobeEnd - lobeStart;
        const float polarity = lobe % 2 == 0 ? amplitude : -amplitude;

        for (int f = 0; f < lobeLength; ++f)
            signal[lobeStart + f] = (float) std::sin (f * (2.0 * juce::MathConstants<double>::pi / (2.0 * lobeLength))) * polarity;
    }
}
