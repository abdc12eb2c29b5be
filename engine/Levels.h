#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Level conversions shared by the test signal and the analysis. */

/** 10 to the power dB / 20, in single precision. */
float dbToGain (float db);

/** 20 log10 (gain), or -250 dB for a gain of 0 or below. */
float gainToDb (float gain);

/** For each channel, the square root of the mean of the squares of its first count
    samples; 0 for no samples. Each channel's squares are added in their order, in single
    precision; the channels' sums run side by side, so that a long range costs no more
    than its additions, not their latency one after the other. */
std::vector<float> computeRms (const juce::AudioBuffer<float>& buffer, int count);
