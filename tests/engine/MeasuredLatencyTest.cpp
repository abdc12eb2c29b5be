#include "engine/SimulatedLoopbackDeviceType.h"
#include "tests/engine/LoopbackRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** One loop to measure and what its record must say. */
struct LoopCase
{
    const char* name;
    double sampleRate;
    int bufferSize;
    int loopDelay;
    int inputLatency;
    int outputLatency;
    int inputs;
    int outputs;
    float gain;
    bool inverted;
    float noiseRms;

    int latency;
    bool valid;
    bool suspect;
    const char* channelName;
    float returnLevelDb;
    float returnLevelTolerance;
    float noiseFloorDb;
    float noiseFloorTolerance;

    /** Capture index of a sample that the device delivers as NaN (negative: none). */
    int nonFiniteSampleAt = -1;
};

std::ostream& operator<< (std::ostream& stream, const LoopCase& loopCase)
{
    return stream << loopCase.name;
}

// The 12 largest magnitudes of the pattern average 0.99953 of its peak: -0.004 dB.
float returnOfGain (float gain) { return 20.0f * std::log10 (gain) - 0.004f; }

float noiseOfRms (float rms) { return 20.0f * std::log10 (rms); }

// Noise adds to the largest magnitudes of the return, so a noisy return reads up to
// 4 dB above the same return without noise.

constexpr float silence = -250.0f;

// A return that the end of the capture cuts leaves only the pattern's first samples, whose
// 12 largest magnitudes (with silence making up the twelve) average 0.18255 of the sent
// level for 4 samples and 0.80359 for 19.
const float levelOfFourHeadSamples = -14.7722f;
const float levelOfNineteenHeadSamples = -1.8993f;

// A window that ends one sample into the returned pattern holds only its first non-zero
// sample, 0.30717, among silence: the 12 largest magnitudes average a twelfth of it.
const float levelOfFirstLobeSample = 20.0f * std::log10 (0.30717f / 12.0f) + 3.0f;

// Each row: name; sample rate, buffer size, loop delay, reported input and output
// latency, active inputs and outputs, loop gain, inverted, noise RMS; then the expected
// latency, validity, suspicion, channel, return level and noise floor with tolerances.
// A reported latency of -1 leaves it to the device.
// The round trip of the simulated loop is one buffer plus the loop delay. A return is
// detected only when its correlation peak exceeds 1: a gain of 0.0200 peaks at 1.002,
// one of 0.0199 at 0.997.
const LoopCase loopCases[] = {
    { "OneSampleBeyondABuffer", 44100.0, 32, 1, 16, 17, 0b1, 0b1, 1.0f, false, 0.0f, 33, true, false, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "AFewHundred", 48000.0, 256, 300, 256, 300, 0b1, 0b1, 1.0f, false, 0.0f, 556, true, false, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "BelowWhatTheDriverReports", 96000.0, 2048, 150, 2048, 2048, 0b1, 0b1, 1.0f, false, 0.0f, 2198, true, true, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "SmallestBuffer", 96000.0, 32, 400, 200, 232, 0b1, 0b1, 1.0f, false, 0.0f, 432, true, false, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "LastLagOfTheWindow", 48000.0, 64, 634, 50, 50, 0b1, 0b1, 1.0f, false, 0.0f, 698, true, true, "Loop in 1", levelOfFirstLobeSample, 0.01f, silence, 0.0f },
    { "PeakWithoutReturnInTheWindow", 48000.0, 64, 635, 50, 50, 0b1, 0b1, 1.0f, false, 0.0f, -1, false, true, "Loop in 1", -247.0f, 0.0f, silence, 0.0f },
    { "JustBeyondTheWindow", 48000.0, 64, 636, 50, 50, 0b1, 0b1, 1.0f, false, 0.0f, -1, false, true, "Loop in 1", -247.0f, 0.0f, silence, 0.0f },
    { "JustBelowWhatTheDriverReportsTimes099", 48000.0, 64, 925, 500, 500, 0b1, 0b1, 1.0f, false, 0.0f, 989, true, true, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "WhatTheDriverReportsTimes099", 48000.0, 64, 926, 500, 500, 0b1, 0b1, 1.0f, false, 0.0f, 990, true, false, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "WhatTheDriverReportsTimes125", 48000.0, 64, 1186, 500, 500, 0b1, 0b1, 1.0f, false, 0.0f, 1250, true, false, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "JustAboveWhatTheDriverReportsTimes125", 48000.0, 64, 1187, 500, 500, 0b1, 0b1, 1.0f, false, 0.0f, 1251, true, true, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "OneOfFourInputsCarriesTheLoop", 48000.0, 512, 100, 300, 312, 0b1111, 0b0100, 1.0f, false, 0.0f, 612, true, false, "Loop in 3", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "ActiveInputsWithGaps", 44100.0, 1024, 10, 500, 534, 0b1010, 0b1000, 1.0f, false, 0.0f, 1034, true, false, "Loop in 4", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "SecondOfTwoOutputsFeedsTheOnlyInput", 48000.0, 128, 200, 100, 228, 0b10, 0b11, 1.0f, false, 0.0f, 328, true, false, "Loop in 2", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "InvertedPolarity", 48000.0, 128, 200, 100, 228, 0b1, 0b1, 1.0f, true, 0.0f, 328, true, false, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "WeakestDetectableReturn", 48000.0, 128, 200, 100, 228, 0b1, 0b1, 0.0200f, false, 0.0f, 328, true, false, "Loop in 1", returnOfGain (0.0200f), 0.01f, silence, 0.0f },
    { "NoiseJustBelowTheReturn", 48000.0, 256, 100, 128, 228, 0b1, 0b1, 0.20f, false, 0.05f, 356, true, false, "Loop in 1", returnOfGain (0.20f) + 2.0f, 2.0f, noiseOfRms (0.05f), 0.2f },
    { "NoiseJustTooCloseToTheReturn", 48000.0, 256, 100, 128, 228, 0b1, 0b1, 0.18f, false, 0.05f, -1, false, true, "Loop in 1", returnOfGain (0.18f) + 2.0f, 2.0f, noiseOfRms (0.05f), 0.2f },
    { "ReportsItsOwnRoundTrip", 48000.0, 512, 100, -1, -1, 0b11, 0b11, 1.0f, false, 0.0f, 612, true, false, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "TooWeakToDetect", 48000.0, 128, 200, 100, 228, 0b1, 0b1, 0.0199f, false, 0.0f, -1, false, true, "Loop in 1", returnOfGain (0.0199f), 0.01f, silence, 0.0f },
    // The capture holds 24200 samples at 48 kHz (22250 at 44.1 kHz, 48200 at 96 kHz) and the
    // pattern starts at a quarter of it: a return from 17951 samples on at 48 kHz is cut by
    // the capture's end, and reads as not detected rather than as a wrong delay.
    { "WholePatternEndsWithTheCapture", 48000.0, 256, 17694, -1, -1, 0b1, 0b1, 1.0f, false, 0.0f, 17950, true, false, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "ReturnCutByOneSample", 48000.0, 256, 17695, -1, -1, 0b1, 0b1, 1.0f, false, 0.0f, -1, false, true, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "ReturnCutToNineteenSamples", 48000.0, 256, 17875, -1, -1, 0b1, 0b1, 1.0f, false, 0.0f, -1, false, true, "Loop in 1", levelOfNineteenHeadSamples, 0.01f, silence, 0.0f },
    { "ReturnCutToFourSamples", 48000.0, 256, 17890, -1, -1, 0b1, 0b1, 1.0f, false, 0.0f, -1, false, true, "Loop in 1", levelOfFourHeadSamples, 0.01f, silence, 0.0f },
    { "ReturnCutToNineteenSamplesAt44k", 44100.0, 256, 16413, -1, -1, 0b1, 0b1, 1.0f, false, 0.0f, -1, false, true, "Loop in 1", levelOfNineteenHeadSamples, 0.01f, silence, 0.0f },
    { "ReturnCutToNineteenSamplesAt96k", 96000.0, 256, 35875, -1, -1, 0b1, 0b1, 1.0f, false, 0.0f, -1, false, true, "Loop in 1", levelOfNineteenHeadSamples, 0.01f, silence, 0.0f },
    // One NaN in the returned pattern (6050 + 607) makes the capture invalid, wherever the peak falls.
    { "NonFiniteSampleInTheReturn", 48000.0, 256, 300, 256, 300, 0b1, 0b1, 1.0f, false, 0.0f, -1, false, true, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f, 6657 },
    // Garbage reported by a driver: the window is worked out in 64 bits and ends with the capture.
    { "HugeReportedRoundTrip", 48000.0, 256, 300, 429496473, 256, 0b1, 0b1, 1.0f, false, 0.0f, 556, true, true, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
    { "ReportedLatenciesWhoseSumExceedsInt", 48000.0, 256, 300, 2147483647, 2147483647, 0b1, 0b1, 1.0f, false, 0.0f, 556, true, true, "Loop in 1", returnOfGain (1.0f), 0.01f, silence, 0.0f },
};

class MeasuredLatency : public testing::TestWithParam<LoopCase>
{
};
} // namespace

TEST_P (MeasuredLatency, IsExactAndJudged)
{
    const auto& loopCase = GetParam();

    LoopbackRig::Setup setup;
    setup.settings.inputChannelNames = { "Loop in 1", "Loop in 2", "Loop in 3", "Loop in 4" };
    setup.settings.outputChannelNames = { "Loop out 1", "Loop out 2", "Loop out 3", "Loop out 4" };
    setup.settings.loopDelaySamples = loopCase.loopDelay;
    setup.settings.inputLatencySamples = loopCase.inputLatency;
    setup.settings.outputLatencySamples = loopCase.outputLatency;
    setup.settings.loopGain = loopCase.gain;
    setup.settings.invertPolarity = loopCase.inverted;
    setup.settings.noiseRms = loopCase.noiseRms;
    setup.settings.nonFiniteInputSample = loopCase.nonFiniteSampleAt;
    setup.sampleRate = loopCase.sampleRate;
    setup.bufferSize = loopCase.bufferSize;
    setup.inputs = loopCase.inputs;
    setup.outputs = loopCase.outputs;

    LoopbackRig rig;
    ASSERT_EQ (rig.open (setup), "");
    ASSERT_EQ (rig.device().getCurrentBufferSizeSamples(), loopCase.bufferSize);
    ASSERT_EQ (rig.device().getCurrentSampleRate(), loopCase.sampleRate);

    // The device stands at its first sample, so capture indexes are its sample clock.
    ASSERT_EQ (rig.device().getSampleClock(), 0);
    const auto result = rig.measure();
    ASSERT_TRUE (result.has_value());

    EXPECT_EQ (result->latencySamples, loopCase.latency);
    EXPECT_EQ (result->validMeasurement, loopCase.valid);
    EXPECT_EQ (result->suspectResult, loopCase.suspect);
    EXPECT_EQ (result->activeInput, loopCase.channelName);
    EXPECT_NEAR (result->returnLevelDb, loopCase.returnLevelDb, loopCase.returnLevelTolerance);
    EXPECT_NEAR (result->noiseFloorDb, loopCase.noiseFloorDb, loopCase.noiseFloorTolerance);

    // The noisy loops lie within a decibel of the 15 dB that validity needs, on either side.
    if (loopCase.noiseRms > 0.0f)
    {
        EXPECT_NEAR (result->returnLevelDb - result->noiseFloorDb, 15.0f, 1.0f);
    }

    EXPECT_EQ (result->sampleRateHz, loopCase.sampleRate);
    EXPECT_EQ (result->bufferSizeSamples, loopCase.bufferSize);
    // A negative latency in the row is the device's own: one buffer in, the loop delay out.
    EXPECT_EQ (result->deviceInputLatencySamples, loopCase.inputLatency >= 0 ? loopCase.inputLatency : loopCase.bufferSize);
    EXPECT_EQ (result->deviceOutputLatencySamples, loopCase.outputLatency >= 0 ? loopCase.outputLatency : loopCase.loopDelay);
    EXPECT_EQ (result->numInputs, juce::BigInteger (loopCase.inputs).countNumberOfSetBits());
    EXPECT_EQ (result->numOutputs, juce::BigInteger (loopCase.outputs).countNumberOfSetBits());
    EXPECT_EQ (result->deviceTypeName, SimulatedLoopbackDeviceType::defaultTypeName);
    EXPECT_EQ (result->deviceName, "Loopback");
    EXPECT_EQ (result->bitDepth, 24);
    EXPECT_FALSE (result->xRunOccurred);
    EXPECT_FALSE (result->deviceRestarted || result->deviceStopped || result->deviceError);
    EXPECT_EQ (result->measurementType, 0);
}

INSTANTIATE_TEST_SUITE_P (SimulatedLoop, MeasuredLatency, testing::ValuesIn (loopCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });
