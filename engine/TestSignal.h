#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The signal one test plays: silence, then from a quarter of its length on the pattern,
    twelve half-sine lobes of alternating polarity, then silence to its end. */
class TestSignal final
{
public:
    /** Samples in the pattern. */
    static constexpr int patternLength = 200;
    /** Peak level of the pattern, in dB relative to full scale. */
    static constexpr float levelDb = -3.0f;

    TestSignal() = default;

    /** Where each lobe begins within the pattern; the last one ends with the pattern. */
    static const std::vector<int>& getPulseBoundaries();

    /** Makes the signal of a test of the given length. Allocates. */
    void generate (int testLength);

    const juce::AudioBuffer<float>& getSamples() const noexcept { return samples; }
    int getLength() const noexcept { return length; }
    int getPatternStart() const noexcept { return patternStart; }
    /** The first sample of the pattern. */
    const float* getPattern() const { return samples.getReadPointer (0, patternStart); }

private:
    juce::AudioBuffer<float> samples { 1, 1 };
    int length = 0;
    int patternStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestSignal)
};
