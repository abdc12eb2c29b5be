#include "tests/engine/LoopbackRig.h"

#include <gtest/gtest.h>

namespace
{
const juce::String prefix ("RTL Measurement: ");

/** A capture that holds the test signal returned whole at each of the given delays, and
    what its analysis must find. The driver reports a round trip of 288 samples. */
struct CaptureCase
{
    const char* name;
    std::vector<int> returnDelays;

    int latency;
    bool valid;
    bool suspect;
    int numPeaks;
    const char* channelLine;
};

std::ostream& operator<< (std::ostream& stream, const CaptureCase& captureCase)
{
    return stream << captureCase.name;
}

// The search window begins one sample before the pattern: its first lag is a delay of -1,
// its second a delay of 0, which no real loop has.
const CaptureCase captureCases[] = {
    { "ReturnWithoutDelay", { 0 }, -1, false, true, 1, "Ch = 0, correlation failed - no RTL measurement" },
    { "ReturnAfterOneSample", { 1 }, 1, true, true, 1, "Ch = 0, measured RTL = 1" },
    { "ThreeEqualReturns", { 300, 600, 900 }, 300, true, false, 3, "Ch = 0, measured RTL = 300" },
    { "FourEqualReturnsAreSuspect", { 300, 600, 900, 1200 }, 300, true, true, 4, "Ch = 0, measured RTL = 300" },
};

class CraftedCapture : public testing::TestWithParam<CaptureCase>
{
};
} // namespace

TEST_P (CraftedCapture, IsAnalysedAndJudged)
{
    const auto& captureCase = GetParam();

    LoopbackRig::Setup setup;
    setup.settings.inputLatencySamples = 144;
    setup.settings.outputLatencySamples = 144;

    // The device stands at its first sample: the test hands the engine every block itself.
    LoopbackRig rig;
    ASSERT_EQ (rig.open (setup), "");
    ASSERT_TRUE (rig.holdNow());
    auto& engine = rig.engine();
    engine.startMeasurement();

    const auto& signal = engine.getTestSignal();
    const int length = engine.getTestLength();
    juce::AudioBuffer<float> capture (1, length);
    capture.clear();

    for (auto delay : captureCase.returnDelays)
        capture.addFrom (0, delay, signal, 0, 0, length - delay);

    juce::AudioBuffer<float> output (1, setup.bufferSize);

    for (int start = 0; start < length; start += setup.bufferSize)
    {
        const int numSamples = juce::jmin (setup.bufferSize, length - start);
        const float* inputs[] = { capture.getReadPointer (0, start) };
        float* outputs[] = { output.getWritePointer (0) };
        engine.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, numSamples, {});
    }

    ASSERT_EQ (engine.getRecordPosition(), length);
    const auto result = engine.analyseCapture();

    EXPECT_EQ (result.latencySamples, captureCase.latency);
    EXPECT_EQ (result.validMeasurement, captureCase.valid);
    EXPECT_EQ (result.suspectResult, captureCase.suspect);
    // Without a detected return there is no correlation to report.
    EXPECT_EQ (result.correlationFactor > 0.0f, captureCase.latency > 0);

    const auto lines = rig.log().getLinesStartingWith (prefix + "Ch = 0, ");
    ASSERT_GE (lines.size(), 2);
    EXPECT_TRUE (lines[0].contains (", number of peaks = " + juce::String (captureCase.numPeaks) + ",")) << lines[0];
    EXPECT_EQ (lines[1], prefix + captureCase.channelLine);
}

INSTANTIATE_TEST_SUITE_P (Patterns, CraftedCapture, testing::ValuesIn (captureCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });
