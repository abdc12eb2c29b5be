/*
 * Checks CaptureAnalysis directly on hand-built captures: silent 24200-sample buffers with the
 * test pattern added at chosen delays after sample 6050. Each is analysed over the window
 * searchWindowFor derives from a reported round trip. Cases fix the window bounds, including for
 * absurd reports, and how latency, validity, suspicion, peak counts, the best channel and the log
 * lines follow from the capture. A last test shows that analysing the engine's own capture again
 * reproduces its result and its last logged lines.
 */
#include "engine/CaptureAnalysis.h"
#include "support/SweepTesterProbe.h"
#include "tests/engine/LoopbackRig.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr int testLength = 24200;
constexpr int patternStart = 6050;

const TestSignal& signalOfATest()
{
    // Generated once and shared by every test; the same length is always used, so one signal
    // serves all of them.
    static const auto signal = []
    {
        auto made = std::make_unique<TestSignal>();
        made->generate (testLength);
        return made;
    }();
    return *signal;
}

/** A capture of silent channels. */
juce::AudioBuffer<float> silentCapture (int numChannels)
{
    juce::AudioBuffer<float> capture (numChannels, testLength);
    capture.clear();
    return capture;
}

/** Adds the pattern to a channel, returned after the delay and scaled by the gain. */
void addReturn (juce::AudioBuffer<float>& capture, int channel, int delay, float gain)
{
    // A return at delay d covers samples 6050 + d up to 6050 + d + 199, for example 6350 to 6549
    // for 300.
    capture.addFrom (channel, patternStart + delay, signalOfATest().getPattern(), TestSignal::patternLength, gain);
}

CaptureAnalysis::Outcome analyse (const juce::AudioBuffer<float>& capture, int reportedRoundTrip, bool glitch = false)
{
    const auto& signal = signalOfATest();
    // The window comes from the same reported round trip that is judged against.
    return CaptureAnalysis::analyse (capture, signal, CaptureAnalysis::searchWindowFor (signal, reportedRoundTrip, capture.getNumSamples()), reportedRoundTrip, glitch);
}
} // namespace

TEST (CaptureAnalysis, SearchWindowRunsFromBeforeThePatternToFiveRoundTripsPastIt)
{
    const auto& signal = signalOfATest();

    const auto window = CaptureAnalysis::searchWindowFor (signal, 288, testLength);
    EXPECT_EQ (window.start, patternStart - 1);
    // 6050 + 288 × 5 + 200 = 7690.
    EXPECT_EQ (window.end, patternStart + 288 * 5 + 200);

    // With a report of 0 only the pattern's own span, up to 6250, is searched.
    EXPECT_EQ (CaptureAnalysis::searchWindowFor (signal, 0, testLength).end, patternStart + 200);
    // 10000 × 5 lies past the capture, so the end is clamped to its length.
    EXPECT_EQ (CaptureAnalysis::searchWindowFor (signal, 10000, testLength).end, testLength);

    // A driver's garbage: five times it lies beyond any int, or below the window's start.
    EXPECT_EQ (CaptureAnalysis::searchWindowFor (signal, 429496729, testLength).end, testLength);
    EXPECT_EQ (CaptureAnalysis::searchWindowFor (signal, 2LL * 2147483647, testLength).end, testLength);
    // A hugely negative report pulls the end down to the start, 6049, leaving no lags.
    EXPECT_EQ (CaptureAnalysis::searchWindowFor (signal, -2LL * 2147483647, testLength).end, patternStart - 1);
}

TEST (CaptureAnalysis, JudgesEachCapture)
{
    // With a reported round trip of 288 the window's lags run from 6049 to 7689; the last
    // of them reads the pattern's length on, up to sample 7888. The noise floor is measured
    // before the window, from sample 0 to 6048.
    constexpr int lastSampleOfTheLastLag = patternStart + 288 * 5 + 200 + TestSignal::patternLength - 2;
    // 6050 - 2 = 6048, the last sample before the window.
    constexpr int lastSampleOfTheNoise = patternStart - 2;

    const struct
    {
        const char* name;
        int delay; // of the return; 0 for none
        int reportedRoundTrip;
        bool glitch;
        int nonFiniteSampleAt; // -1 for none
        int latency;
        bool valid;
        bool suspect;
    } cases[] = {
        { "a return near the reported round trip", 300, 288, false, -1, 300, true, false },
        { "the same with a glitch", 300, 288, true, -1, -1, false, true },
        { "the same with a sample that is not a number where only the last lag reads", 300, 288, false, lastSampleOfTheLastLag, -1, false, true },
        { "the same with a sample that is not a number in the noise before the window", 300, 288, false, lastSampleOfTheNoise, -1, false, true },
        { "a return far beyond the reported round trip", 300, 200, false, -1, 300, true, true },
        { "a return below the reported round trip", 250, 288, false, -1, 250, true, true },
        { "a return outside the window", 300, 0, false, -1, -1, false, true },
        { "silence", 0, 288, false, -1, -1, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto capture = silentCapture (1);

        if (c.delay > 0)
            addReturn (capture, 0, c.delay, 1.0f);

        if (c.nonFiniteSampleAt >= 0)
            capture.setSample (0, c.nonFiniteSampleAt, std::numeric_limits<float>::quiet_NaN());

        const auto outcome = analyse (capture, c.reportedRoundTrip, c.glitch);
        EXPECT_EQ (outcome.latencySamples, c.latency);
        EXPECT_EQ (outcome.validMeasurement, c.valid);
        EXPECT_EQ (outcome.suspectResult, c.suspect);
        EXPECT_EQ (outcome.bestChannel, 0);
        EXPECT_EQ (outcome.noiseFloorDb, -250.0f);

        if (c.nonFiniteSampleAt >= 0)
        {
            // A non-finite sample adds one line in front, making five instead of four.
            ASSERT_EQ (outcome.logLines.size(), 5);
            EXPECT_EQ (outcome.logLines[0], "Ch = 0, sample " + juce::String (c.nonFiniteSampleAt) + " is not a finite number - the measurement is not valid");
        }
        else
        {
            EXPECT_EQ (outcome.logLines.size(), 4);
        }
    }
}

TEST (CaptureAnalysis, CountsPeaksAndRefusesAReturnWithoutDelay)
{
    // The window begins one sample before the pattern: its second lag is a delay of 0, which
    // no real loop has. Equal returns each give a peak.
    const struct
    {
        const char* name;
        std::vector<int> delays;
        int latency;
        bool valid;
        bool suspect;
        int numPeaks;
        const char* channelLine;
    } cases[] = {
        { "a return without delay", { 0 }, -1, false, true, 1, "Ch = 0, correlation failed - no RTL measurement" },
        { "a return after one sample", { 1 }, 1, true, true, 1, "Ch = 0, measured RTL = 1" },
        { "three equal returns", { 300, 600, 900 }, 300, true, false, 3, "Ch = 0, measured RTL = 300" },
        { "four equal returns", { 300, 600, 900, 1200 }, 300, true, true, 4, "Ch = 0, measured RTL = 300" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto capture = silentCapture (1);

        for (auto delay : c.delays)
            addReturn (capture, 0, delay, 1.0f);

        const auto outcome = analyse (capture, 288);
        EXPECT_EQ (outcome.latencySamples, c.latency);
        EXPECT_EQ (outcome.validMeasurement, c.valid);
        EXPECT_EQ (outcome.suspectResult, c.suspect);
        // Without a detected return there is no correlation to report.
        EXPECT_EQ (outcome.correlationFactor > 0.0f, c.latency > 0);
        ASSERT_GE (outcome.logLines.size(), 3);
        // The second line holds the channel's figures, among them its peak count.
        EXPECT_TRUE (outcome.logLines[1].contains (", number of peaks = " + juce::String (c.numPeaks) + ",")) << outcome.logLines[1];
        EXPECT_EQ (outcome.logLines[2], c.channelLine);
    }
}

TEST (CaptureAnalysis, TheChannelWithTheHighestPeakGivesTheResult)
{
    auto capture = silentCapture (3);
    addReturn (capture, 0, 400, 0.25f);
    addReturn (capture, 1, 310, 1.0f);
    // Channel 1 has the full gain and so the highest peak, even though other channels return
    // later.
    addReturn (capture, 2, 500, 0.5f);

    const auto outcome = analyse (capture, 288);
    EXPECT_EQ (outcome.bestChannel, 1);
    EXPECT_EQ (outcome.latencySamples, 310);
    EXPECT_TRUE (outcome.validMeasurement);
    // Four lines per channel; channel 1's result line is its third, at index 4 + 2.
    EXPECT_EQ (outcome.logLines.size(), 12);
    EXPECT_EQ (outcome.logLines[6], "Ch = 1, measured RTL = 310");
}

TEST (CaptureAnalysis, NoChannelGivesNoLevelsAndNoLines)
{
    const juce::AudioBuffer<float> capture (0, testLength);
    const auto outcome = analyse (capture, 288);

    // With no channel there is no best one, and levels and correlation stay at zero.
    EXPECT_EQ (outcome.bestChannel, -1);
    EXPECT_EQ (outcome.returnLevelDb, 0.0f);
    EXPECT_EQ (outcome.noiseFloorDb, 0.0f);
    EXPECT_EQ (outcome.correlationFactor, 0.0f);
    EXPECT_EQ (outcome.latencySamples, -1);
    EXPECT_FALSE (outcome.validMeasurement);
    EXPECT_TRUE (outcome.suspectResult);
    EXPECT_TRUE (outcome.logLines.isEmpty());
}

TEST (CaptureAnalysis, GivesWhatTheEngineRecordsAndLogs)
{
    LoopbackRig::Setup setup;
    setup.settings.loopDelaySamples = 300 - 256;
    setup.settings.inputLatencySamples = 144;
    setup.settings.outputLatencySamples = 144;

    LoopbackRig rig;
    ASSERT_EQ (rig.open (setup), "");
    const auto result = rig.measure();
    ASSERT_TRUE (result.has_value());
    const SweepTesterProbe engine (rig.engine());
    const auto& capture = engine.capture();
    const auto& signal = engine.testSignal();

    // 288 matches the 144 + 144 latencies set above.
    const auto outcome = CaptureAnalysis::analyse (capture, signal, CaptureAnalysis::searchWindowFor (signal, 288, capture.getNumSamples()), 288, false);
    EXPECT_EQ (outcome.latencySamples, result->latencySamples);
    EXPECT_EQ (outcome.validMeasurement, result->validMeasurement);
    EXPECT_EQ (outcome.suspectResult, result->suspectResult);
    EXPECT_EQ (outcome.returnLevelDb, result->returnLevelDb);
    EXPECT_EQ (outcome.noiseFloorDb, result->noiseFloorDb);
    EXPECT_EQ (outcome.correlationFactor, result->correlationFactor);

    juce::StringArray logged;
    for (const auto& line : outcome.logLines)
        logged.add ("RTL Measurement: " + line);

    // The engine logs other lines earlier, so only its last logged.size() lines are compared.
    const auto engineLines = rig.log().getLinesStartingWith ("RTL Measurement: ");
    ASSERT_GE (engineLines.size(), logged.size());
    juce::StringArray engineAnalysisLines;
    engineAnalysisLines.addArray (engineLines, engineLines.size() - logged.size());
    EXPECT_EQ (engineAnalysisLines, logged);
}
