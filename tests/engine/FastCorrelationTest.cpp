/*
 * Checks that correlateWithPattern writes the same float bits as correlatePlainly for every lag
 * and returns their sum added in lag order. Each case fills a 24200-sample capture with silence,
 * returns of the 200-sample pattern, seeded noise, or a mix. It also picks a start and a number of
 * lags, including lags that run past the capture's end, the whole capture after the pattern, and
 * none at all. Comparing bits rather than values also catches rounding differences and tells -0
 * from +0.
 */
#include "engine/Correlation.h"
#include "engine/TestSignal.h"
#include "support/PlainCorrelation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr int captureLength = 24200;
constexpr int patternStart = 6050;

/** A capture to correlate and the lags to compute over it. */
struct CaptureCase
{
    const char* name;
    // Gets a zeroed capture and the pattern, and adds into the capture.
    std::function<void (std::vector<float>& capture, const std::vector<float>& pattern)> fill;
    int start;
    int numLags;
};

std::ostream& operator<< (std::ostream& stream, const CaptureCase& captureCase)
{
    return stream << captureCase.name;
}

juce::uint32 bitsOf (float value)
{
    juce::uint32 bits;
    // Copying the bytes reads the float's bit pattern without breaking aliasing rules.
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

void addNoise (std::vector<float>& capture, float amplitude)
{
    // A fixed seed gives every call the same noise, so runs are repeatable.
    juce::Random random (42);

    for (auto& sample : capture)
        sample += (random.nextFloat() * 2.0f - 1.0f) * amplitude;
}

void addReturn (std::vector<float>& capture, const std::vector<float>& pattern, int delay, float gain)
{
    // No bounds check: 6050 + delay + 200 must fit in 24200; the largest delay, 16384, ends at
    // 22634.
    for (size_t j = 0; j < pattern.size(); ++j)
        capture[(size_t) (patternStart + delay) + j] += pattern[j] * gain;
}

const CaptureCase captureCases[] = {
    { "Silence", [] (auto&, const auto&) {}, patternStart - 1, 1481 },
    { "CleanLoop", [] (auto& capture, const auto& pattern)
      { addReturn (capture, pattern, 300, 1.0f); },
      patternStart - 1,
      1481 },
    { "Noise", [] (auto& capture, const auto&)
      { addNoise (capture, 0.5f); },
      patternStart - 1,
      10441 },
    { "InvertedNoisyReturn", [] (auto& capture, const auto& pattern)
      { addReturn (capture, pattern, 1234, -0.3f); addNoise (capture, 0.05f); },
      patternStart - 1,
      5321 },
    { "WindowShorterThanThePattern", [] (auto& capture, const auto& pattern)
      { addReturn (capture, pattern, 20, 0.8f); addNoise (capture, 0.01f); },
      patternStart - 1,
      57 },
    { "LagsRunOffTheCaptureEnd", [] (auto& capture, const auto&)
      { addNoise (capture, 1.0f); },
      captureLength - 333,
      333 },
    { "WholeCaptureAfterThePatternStart", [] (auto& capture, const auto& pattern)
      { addReturn (capture, pattern, 16384, 0.5f); addNoise (capture, 0.1f); },
      patternStart - 1,
      captureLength - patternStart + 1 },
    { "NoLags", [] (auto& capture, const auto&)
      { addNoise (capture, 0.5f); },
      patternStart - 1,
      0 },
};

class FastCorrelation : public testing::TestWithParam<CaptureCase>
{
protected:
    // Taken from a signal generated for the same capture length as the captures.
    static std::vector<float> testPattern()
    {
        TestSignal signal;
        signal.generate (captureLength);
        const auto* start = signal.getPattern();
        return { start, start + TestSignal::patternLength };
    }
};
} // namespace

TEST_P (FastCorrelation, EqualsThePlainLoopBitForBit)
{
    const auto& captureCase = GetParam();
    // Generated once and reused by every case.
    static const auto pattern = testPattern();
    ASSERT_EQ (pattern.size(), 200u);

    std::vector<float> capture ((size_t) captureLength, 0.0f);
    captureCase.fill (capture, pattern);

    // One spare value past the lags shows that nothing is written beyond them.
    std::vector<float> plain ((size_t) captureCase.numLags + 1, -7.0f), fast ((size_t) captureCase.numLags + 1, -7.0f);
    correlatePlainly (pattern.data(), (int) pattern.size(), capture.data(), captureLength, captureCase.start, captureCase.numLags, plain.data());
    const float fastSum = correlateWithPattern (pattern.data(), (int) pattern.size(), capture.data(), captureLength, captureCase.start, captureCase.numLags, fast.data());

    for (size_t i = 0; i < fast.size(); ++i)
        ASSERT_EQ (bitsOf (fast[i]), bitsOf (plain[i])) << "lag " << i << ": " << fast[i] << " against " << plain[i];

    // The sum it returns is the lags' own, added in their order.
    float plainSum = 0.0f;
    for (int i = 0; i < captureCase.numLags; ++i)
        plainSum += plain[(size_t) i];
    // Bit equality demands the same additions in the same order, not just a close total.
    EXPECT_EQ (bitsOf (fastSum), bitsOf (plainSum));
}

INSTANTIATE_TEST_SUITE_P (Captures, FastCorrelation, testing::ValuesIn (captureCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });
