#pragma once

#include <juce_core/juce_core.h>

/** What a simulated loopback device offers and how its loop behaves. */
struct SimulatedLoopbackSettings
{
    juce::String deviceName { "Loopback" };
    juce::StringArray inputChannelNames { "Loop in 1", "Loop in 2" };
    juce::StringArray outputChannelNames { "Loop out 1", "Loop out 2" };
    juce::Array<double> sampleRates { 44100.0, 48000.0, 96000.0 };
    juce::Array<int> bufferSizes { 32, 64, 128, 256, 512, 1024, 2048 };
    int defaultBufferSize = 256;
    int bitDepth = 24;

    /** Delay of the cable, in samples. The input of a block can only carry output of
        earlier blocks, so the round trip is one buffer plus this delay. */
    int loopDelaySamples = 0;
    float loopGain = 1.0f;
    bool invertPolarity = false;
    /** RMS level of the uniform noise added to every input (0 for none). */
    float noiseRms = 0.0f;
    juce::int64 noiseSeed = 1;

    /** The latencies that the device reports; the loop itself ignores them. A negative
        value reports the loop's own share: one buffer for the input, the loop delay for
        the output, so that by default the reported round trip is the true one. */
    int inputLatencySamples = -1;
    int outputLatencySamples = -1;

    /** Deliver blocks at the pace of the sample rate, or as fast as possible. */
    bool realTimePace = true;
};
