/*
 * Tests the level helpers and the engine's test signal. dbToGain, gainToDb and computeRms are
 * checked against values worked out here. The signal's pattern is a run of lobes of alternating
 * polarity whose starts, lengths, peak, energy and count of nonzero samples are checked. The
 * pattern sits inside silence at a start that extended mode moves while leaving its samples the
 * same. The fixture opens a LoopbackRig in SetUp, and each test starts a measurement through
 * startAt48k before it reads the signal through SweepTesterProbe.
 */
#include "engine/Levels.h"
#include "support/SweepTesterProbe.h"
#include "tests/engine/LoopbackRig.h"

#include <gtest/gtest.h>

namespace
{
// The gain of -3 dB, as the first test checks exactly, and the pattern's peak.
constexpr float amplitude = 0.70794576f;

/** The signal of a test started at 48000 Hz in the given mode. */
class EngineTestSignal : public testing::Test
{
protected:
    // The mode is set before the start, so the measurement started runs in it.
    void startAt48k (bool extended)
    {
        rig.engine().setExtendedMode (extended);
        rig.engine().startMeasurement();
    }

    // Copies patternLength samples, so patterns from different starts can be compared after the
    // signal changes.
    std::vector<float> pattern()
    {
        const auto* start = SweepTesterProbe (rig.engine()).testSignal().getPattern();
        return { start, start + TestSignal::patternLength };
    }

    void SetUp() override { ASSERT_EQ (rig.open ({}), ""); }

    LoopbackRig rig;
};
} // namespace

TEST (Levels, ConvertBetweenDecibelsAndGain)
{
    EXPECT_EQ (dbToGain (-3.0f), amplitude);
    EXPECT_EQ (dbToGain (0.0f), 1.0f);
    EXPECT_EQ (gainToDb (1.0f), 0.0f);
    // Zero and negative gains have no logarithm: both give the floor of -250 dB.
    EXPECT_EQ (gainToDb (0.0f), -250.0f);
    EXPECT_EQ (gainToDb (-1.0f), -250.0f);
    // 20 × log10(0.5) ≈ -6.0206.
    EXPECT_NEAR (gainToDb (0.5f), -6.0206f, 1.0e-4f);
}

TEST (Levels, RmsOfEachChannelAddsItsSquaresInOrder)
{
    // Nine channels: more than run side by side at once.
    juce::AudioBuffer<float> buffer (9, 1000);
    // A fixed seed keeps every run's samples the same.
    juce::Random random (42);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, (random.nextFloat() - 0.5f) * (float) (channel + 1));

    // A negative count must act like zero: the loop below then runs no times and expects 0.
    for (const int count : { 0, -5, 1, 999 })
    {
        SCOPED_TRACE (count);
        const auto rms = computeRms (buffer, count);
        ASSERT_EQ (rms.size(), 9u);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            float sumOfSquares = 0.0f;
            // The exact comparison below holds only if computeRms adds the squares in this order,
            // in float.
            for (int i = 0; i < count; ++i)
                sumOfSquares += buffer.getSample (channel, i) * buffer.getSample (channel, i);

            // No samples have no level (rather than 0 / 0).
            const float expected = count > 0 ? std::sqrt (sumOfSquares / (float) count) : 0.0f;
            EXPECT_EQ (rms[(size_t) channel], expected) << "channel " << channel;
        }
    }

    juce::AudioBuffer<float> twoSamples (1, 2);
    twoSamples.setSample (0, 0, 3.0f);
    twoSamples.setSample (0, 1, -4.0f);
    // (3² + 4²) / 2 = 12.5.
    EXPECT_NEAR (computeRms (twoSamples, 2)[0], std::sqrt (12.5f), 1.0e-6f);
}

TEST_F (EngineTestSignal, LobesFollowTheirTable)
{
    startAt48k (false);
    const auto samples = pattern();

    // First sample, length and polarity of each lobe.
    const int lobes[][3] = { { 0, 7, +1 }, { 7, 10, -1 }, { 17, 12, +1 }, { 29, 14, -1 }, { 43, 16, +1 }, { 59, 8, -1 }, { 67, 12, +1 }, { 79, 28, -1 }, { 107, 32, +1 }, { 139, 24, -1 }, { 163, 16, +1 }, { 179, 21, -1 } };

    EXPECT_EQ (TestSignal::getPulseBoundaries(), (std::vector<int> { 0, 7, 17, 29, 43, 59, 67, 79, 107, 139, 163, 179 }));

    for (const auto& [first, length, polarity] : lobes)
    {
        SCOPED_TRACE (first);
        EXPECT_EQ (samples[(size_t) first], 0.0f);

        for (int f = 1; f < length; ++f)
            EXPECT_GT (samples[(size_t) (first + f)] * (float) polarity, 0.0f);

        // An even-length lobe has a middle sample exactly at the peak; e.g. the lobe at 7 of
        // length 10 holds -amplitude at 12.
        if (length % 2 == 0)
        {
            EXPECT_EQ (samples[(size_t) (first + length / 2)], amplitude * (float) polarity);
        }
    }

    // The 12 lobes span 200 samples, and each one's first sample is zero: 200 - 12 = 188.
    EXPECT_EQ (std::count_if (samples.begin(), samples.end(), [] (float s)
                              { return s != 0.0f; }),
               188);

    float largest = 0.0f;
    float energy = 0.0f;

    for (auto s : samples)
    {
        largest = juce::jmax (largest, std::abs (s));
        energy += s * s;
    }

    EXPECT_EQ (largest, amplitude);
    // 100 × amplitude² ≈ 50.12, half the power of 200 samples at the peak.
    EXPECT_NEAR (energy, 100.0f * amplitude * amplitude, 1.0e-4f);
    EXPECT_NEAR (energy, 50.12f, 0.01f);
}

TEST_F (EngineTestSignal, FirstLobeRisesAndFalls)
{
    startAt48k (false);
    const auto samples = pattern();
    const float firstLobe[] = { 0.0f, 0.30717f, 0.55349f, 0.69020f, 0.69020f, 0.55349f, 0.30717f };

    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR (samples[i], firstLobe[i], 0.5e-5f) << i;
}

TEST_F (EngineTestSignal, PatternSitsInSilence)
{
    startAt48k (false);
    const auto& testSignal = SweepTesterProbe (rig.engine()).testSignal();
    const auto* signal = testSignal.getSamples().getReadPointer (0);

    // The pattern starts a quarter of the way in: 24200 / 4 = 6050.
    EXPECT_EQ (testSignal.getLength(), 24200);
    EXPECT_EQ (testSignal.getPatternStart(), 6050);
    EXPECT_EQ (testSignal.getSamples().getNumSamples(), 24200);

    // Includes 6050 itself, the first lobe's zero sample.
    for (int i = 0; i <= 6050; ++i)
        ASSERT_EQ (signal[i], 0.0f) << i;

    // 6051 is the first lobe's second sample; 6058 lies in the second, negative lobe (offsets 7 to
    // 16).
    EXPECT_NEAR (signal[6051], 0.30717f, 0.5e-5f);
    EXPECT_LT (signal[6058], 0.0f);

    // 6250 = 6050 + 200, just past the pattern's end.
    for (int i = 6250; i < testSignal.getLength(); ++i)
        ASSERT_EQ (signal[i], 0.0f) << i;
}

TEST_F (EngineTestSignal, ExtendedModeMovesButKeepsThePattern)
{
    startAt48k (false);
    const auto normalPattern = pattern();

    startAt48k (true);
    // In extended mode the start is again a quarter of the length: 240200 / 4 = 60050.
    EXPECT_EQ (SweepTesterProbe (rig.engine()).testSignal().getLength(), 240200);
    EXPECT_EQ (SweepTesterProbe (rig.engine()).testSignal().getPatternStart(), 60050);
    EXPECT_EQ (pattern(), normalPattern);

    startAt48k (false);
    EXPECT_EQ (SweepTesterProbe (rig.engine()).testSignal().getLength(), 24200);
    EXPECT_EQ (pattern(), normalPattern);
}
