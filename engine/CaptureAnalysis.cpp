#include "engine/CaptureAnalysis.h"

#include "engine/Correlation.h"
#include "engine/CorrelationChart.h"
#include "engine/CorrelationResult.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int searchWindowFactor = 5;
constexpr float peakThreshold = 0.98f;
constexpr float minSignalToNoiseDb = 15.0f;

/** The mean of the largest magnitudes in [start, end), in dB relative to the sent level. */
float measureReturnLevel (const float* samples, int start, int end)
{
    const int numLargest = (int) TestSignal::getPulseBoundaries().size();

    std::vector<float> magnitudes;
    magnitudes.reserve ((size_t) juce::jmax (0, end - start));

    // A sample that is not a number has no magnitude to rank (the capture is invalid anyway).
    for (int i = juce::jmax (0, start); i < end; ++i)
        if (std::isfinite (samples[i]))
            magnitudes.push_back (std::abs (samples[i]));

    const auto count = juce::jmin (magnitudes.size(), (size_t) numLargest);
    std::partial_sort (magnitudes.begin(), magnitudes.begin() + (std::ptrdiff_t) count, magnitudes.end(), std::greater<float>());

    float sum = 0.0f;

    for (size_t i = 0; i < count; ++i)
        sum += magnitudes[i];

    // An empty window has no level: it reads as silence rather than as 0 / 0.
    const float mean = count > 0 ? sum / (float) count : 0.0f;
    return gainToDb (mean) - TestSignal::levelDb;
}

/** The index of the first sample below the end that is infinite or not a number, or -1. */
int findNonFiniteSample (const float* samples, int end)
{
    for (int i = 0; i < end; ++i)
        if (! std::isfinite (samples[i]))
            return i;

    return -1;
}

void addChart (juce::StringArray& log, const juce::String& prefix, const std::vector<float>& normalisedLags, int first, int count)
{
    log.add (prefix + makeCorrelationChart (normalisedLags.data(), (int) normalisedLags.size(), first, count, peakThreshold));
}

/** Correlates one capture channel with the pattern over the lags [start, end). */
CorrelationResult correlateChannel (const float* samples, int numSamples, const TestSignal& signal, int start, int end, int channel, juce::StringArray& log)
{
    const int patternLength = TestSignal::patternLength;
    const int numLags = juce::jmax (0, end - start);
    std::vector<float> lags ((size_t) numLags);
    correlateWithPattern (signal.getPattern(), patternLength, samples, numSamples, start, numLags, lags.data());

    float peak = numLags > 0 ? std::abs (lags[0]) : 0.0f;
    int peakIndex = -1;
    float sum = 0.0f;

    for (int i = 0; i < numLags; ++i)
    {
        sum += lags[(size_t) i];

        if (std::abs (lags[(size_t) i]) > peak)
        {
            peak = std::abs (lags[(size_t) i]);
            peakIndex = i;
        }
    }

    const float average = numLags > 0 ? sum / (float) numLags : 0.0f;

    // With a peak of 0 nothing can be normalised: every lag then counts as no correlation.
    int numPeaks = 0;

    for (auto& lag : lags)
    {
        lag = peak > 0.0f ? lag / peak : 0.0f;

        if (std::abs (lag) > peakThreshold)
            ++numPeaks;
    }

    const juce::String channelText ("Ch = " + juce::String (channel));
    log.add (channelText + ", correlation avg = " + juce::String (average, 5)
             + ", correlation peak = " + juce::String (peak, 5)
             + ", correlation peak index = " + juce::String (peakIndex)
             + ", number of peaks = " + juce::String (numPeaks)
             + ", test pattern start = " + juce::String (signal.getPatternStart())
             + ", test pattern length = " + juce::String (patternLength));

    const juce::String chartPrefix (channelText + ", correlation chart: ");

    // A peak at a lag where the pattern would run past the end of the capture belongs to a
    // return that the capture cut: nothing is detected rather than a wrong delay.
    const bool wholePatternInCapture = start + peakIndex + patternLength <= numSamples;

    if (peakIndex > 1 && peakIndex < numLags && peak > 1.0f && wholePatternInCapture)
    {
        const int delay = peakIndex - 1;
        log.add (channelText + ", measured RTL = " + juce::String (delay));
        addChart (log, chartPrefix, lags, delay - patternLength / 2, patternLength);
        return { delay, peak, numPeaks };
    }

    log.add (channelText + ", correlation failed - no RTL measurement");
    addChart (log, chartPrefix, lags, 0, numLags);
    return {};
}
} // namespace

namespace CaptureAnalysis
{
SearchWindow searchWindowFor (const TestSignal& signal, juce::int64 reportedRoundTrip, int captureLength)
{
    const int start = signal.getPatternStart() - 1;
    const auto end = signal.getPatternStart() + reportedRoundTrip * searchWindowFactor + TestSignal::patternLength;
    return { start, (int) juce::jlimit ((juce::int64) start, (juce::int64) juce::jmax (start, captureLength), end) };
}

Outcome analyse (const juce::AudioBuffer<float>& capture,
                 const TestSignal& signal,
                 SearchWindow window,
                 juce::int64 reportedRoundTrip,
                 bool glitchDetected)
{
    Outcome outcome;
    const int analysedEnd = juce::jmin (capture.getNumSamples(), window.end + TestSignal::patternLength - 1);
    bool holdsNonFiniteSample = false;
    std::vector<float> noiseFloors, returnLevels;
    std::vector<CorrelationResult> correlations;
    float bestPeak = -1.0f;

    for (int channel = 0; channel < capture.getNumChannels(); ++channel)
    {
        const auto* samples = capture.getReadPointer (channel);

        // A sample that is not a number poisons every sum it enters: no peak can be trusted.
        if (const auto index = findNonFiniteSample (samples, analysedEnd); index >= 0)
        {
            holdsNonFiniteSample = true;
            outcome.logLines.add ("Ch = " + juce::String (channel) + ", sample " + juce::String (index)
                                  + " is not a finite number - the measurement is not valid");
        }

        noiseFloors.push_back (gainToDb (computeRms (samples, signal.getPatternStart() - 1)));
        returnLevels.push_back (measureReturnLevel (samples, window.start, window.end));

        outcome.logLines.add ("Auto-correlation detection method, reported RTL = " + juce::String (reportedRoundTrip)
                              + ", return level = " + juce::String (returnLevels.back(), 1)
                              + "dB, noise floor = " + juce::String (noiseFloors.back(), 1) + "dB");

        correlations.push_back (correlateChannel (samples, capture.getNumSamples(), signal, window.start, window.end, channel, outcome.logLines));

        if (correlations.back().peak > bestPeak)
        {
            outcome.bestChannel = channel;
            bestPeak = correlations.back().peak;
        }
    }

    const bool hasChannel = outcome.bestChannel >= 0;
    const CorrelationResult best = hasChannel ? correlations[(size_t) outcome.bestChannel] : CorrelationResult {};

    if (hasChannel)
    {
        outcome.returnLevelDb = returnLevels[(size_t) outcome.bestChannel];
        outcome.noiseFloorDb = noiseFloors[(size_t) outcome.bestChannel];
        outcome.correlationFactor = best.peak;
    }

    if (outcome.returnLevelDb > outcome.noiseFloorDb + minSignalToNoiseDb && hasChannel && best.delay > 0 && ! glitchDetected
        && ! holdsNonFiniteSample)
    {
        outcome.latencySamples = best.delay;
        outcome.validMeasurement = true;
    }

    outcome.suspectResult = outcome.latencySamples < 0
                            || outcome.latencySamples < std::trunc ((double) reportedRoundTrip * 0.99)
                            || outcome.latencySamples > std::trunc ((double) reportedRoundTrip * 1.25)
                            || best.numPeaks > 3;
    return outcome;
}
} // namespace CaptureAnalysis
