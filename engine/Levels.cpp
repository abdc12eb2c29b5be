/*
 * Converts between decibels and linear gain, and measures each channel's RMS over a buffer's first
 * samples by summing up to eight channels together in one pass over the sample index.
 */
#include "engine/Levels.h"

#include <cmath>

namespace
{
constexpr float silenceDb = -250.0f;
}

float dbToGain (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

float gainToDb (float gain)
{
    // A gain of 0, a negative gain or a NaN all fail the test and give the silence floor, so log10
    // is never called with a value at or below 0.
    return gain > 0.0f ? 20.0f * std::log10 (gain) : silenceDb;
}

std::vector<float> computeRms (const juce::AudioBuffer<float>& buffer, int count)
{
    constexpr int channelsSideBySide = 8;
    const int numChannels = buffer.getNumChannels();
    std::vector<float> rms ((size_t) numChannels, 0.0f);

    // An empty range has no level; dividing by its length would give NaN.
    if (count <= 0)
        return rms;

    for (int first = 0; first < numChannels; first += channelsSideBySide)
    {
        const int numHere = juce::jmin (channelsSideBySide, numChannels - first);
        // When fewer than eight channels remain, the unused slots stay null and zero, and the
        // loops below stop at numHere, so those slots are never read.
        const float* channels[channelsSideBySide] = {};
        float sumsOfSquares[channelsSideBySide] = {};

        for (int channel = 0; channel < numHere; ++channel)
            channels[channel] = buffer.getReadPointer (first + channel);

        for (int i = 0; i < count; ++i)
            for (int channel = 0; channel < numHere; ++channel)
                sumsOfSquares[channel] += channels[channel][i] * channels[channel][i];

        for (int channel = 0; channel < numHere; ++channel)
            rms[(size_t) first + (size_t) channel] = std::sqrt (sumsOfSquares[channel] / (float) count);
    }

    return rms;
}
