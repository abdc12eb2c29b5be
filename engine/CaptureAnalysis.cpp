#include "engine/CaptureAnalysis.h"

#include "engine/Correlation.h"
#include "engine/CorrelationChart.h"
#include "engine/CorrelationResult.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr int searchWindowFactor = 5;
constexpr float peakThreshold = 0.98f;
constexpr float minSignalToNoiseDb = 15.0f;

/** The mean of the largest magnitudes in [start, end), in dB relative to the sent level. */
float measureReturnLevel (const float* samples, int start, int end)
{
    const auto numLargest = TestSignal::getPulseBoundaries().size();

    // The largest magnitudes so far, largest first; the window itself is never copied.
    std::vector<float> largest;
    largest.reserve (numLargest + 1);

    // A sample that is not a number has no magnitude to rank (the capture is invalid anyway).
    for (int i = juce::jmax (0, start); i < end; ++i)
    {
        if (! std::isfinite (samples[i]))
            continue;

        const float magnitude = std::abs (samples[i]);

        if (largest.size() == numLargest && ! (magnitude > largest.back()))
            continue;

        largest.insert (std::upper_bound (largest.begin(), largest.end(), magnitude, std::greater<float>()), magnitude);

        if (largest.size() > numLargest)
            largest.pop_back();
    }

    float sum = 0.0f;

    for (const float magnitude : largest)
        sum += magnitude;

    // An empty window has no level: it reads as silence rather than as 0 / 0.
    const float mean = largest.empty() ? 0.0f : sum / (float) largest.size();
    return gainToDb (mean) - TestSignal::levelDb;
}

/** The index of the first sample below the end that is infinite or not a number, or -1. */
int findNonFiniteSample (const float* samples, int end)
{
    // Such a sample has every exponent bit set. Blocks are checked with bit operations
    // that run side by side; only a block that holds such a sample is searched.
    constexpr int blockLength = 256;
    constexpr std::uint32_t exponentBits = 0x7f800000u;

    for (int blockStart = 0; blockStart < end; blockStart += blockLength)
    {
        const int blockEnd = juce::jmin (end, blockStart + blockLength);
        std::uint32_t holdsOne = 0;

        for (int i = blockStart; i < blockEnd; ++i)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, samples + i, sizeof (bits));
            holdsOne |= (std::uint32_t) ((bits & exponentBits) == exponentBits);
        }

        if (holdsOne != 0)
            for (int i = blockStart; i < blockEnd; ++i)
                if (! std::isfinite (samples[i]))
                    return i;
    }

    return -1;
}

/** The largest magnitude of the lags, and the first lag that holds it, or -1 when lag 0
    does (or there are none). A lag that is not a number is passed over, unless it is lag 0,
    which then stays the peak. */
std::pair<float, int> findPeak (const std::vector<float>& lags)
{
    if (lags.empty())
        return { 0.0f, -1 };

    // Eight running maxima side by side: one alone waits for each comparison in turn.
    constexpr size_t lanes = 8;
    const float firstMagnitude = std::abs (lags[0]);
    float lanePeaks[lanes];
    std::fill (std::begin (lanePeaks), std::end (lanePeaks), firstMagnitude);
    size_t i = 0;

    for (; i + lanes <= lags.size(); i += lanes)
    {
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const float magnitude = std::abs (lags[i + lane]);
            lanePeaks[lane] = magnitude > lanePeaks[lane] ? magnitude : lanePeaks[lane];
        }
    }

    float peak = firstMagnitude;

    for (const float lanePeak : lanePeaks)
        peak = lanePeak > peak ? lanePeak : peak;

    for (; i < lags.size(); ++i)
        peak = std::abs (lags[i]) > peak ? std::abs (lags[i]) : peak;

    if (! (peak > firstMagnitude))
        return { peak, -1 };

    for (size_t lag = 1; lag < lags.size(); ++lag)
        if (std::abs (lags[lag]) == peak)
            return { peak, (int) lag };

    return { peak, -1 };
}

void addChart (juce::StringArray& log, const juce::String& prefix, const std::vector<float>& normalisedLags, int first, int count)
{
    log.add (prefix + makeCorrelationChart (normalisedLags.data(), (int) normalisedLags.size(), first, count, peakThreshold));
}

/** Correlates one capture channel with the pattern over the lags [start, end) into lags,
    normalised. */
CorrelationResult correlateChannel (const float* samples, int numSamples, const TestSignal& signal, int start, int end, int channel, std::vector<float>& lags, juce::StringArray& log)
{
    const int patternLength = TestSignal::patternLength;
    const int numLags = juce::jmax (0, end - start);
    lags.resize ((size_t) numLags);
    const float sum = correlateWithPattern (signal.getPattern(), patternLength, samples, numSamples, start, numLags, lags.data());

    const auto [peak, peakIndex] = findPeak (lags);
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
    const auto noiseRms = computeRms (capture, signal.getPatternStart() - 1);
    std::vector<float> noiseFloors, returnLevels;
    std::vector<CorrelationResult> correlations;
    std::vector<float> lags; // one buffer for every channel: a long window is costly to allocate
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

        noiseFloors.push_back (gainToDb (noiseRms[(size_t) channel]));
        returnLevels.push_back (measureReturnLevel (samples, window.start, window.end));

        outcome.logLines.add ("Auto-correlation detection method, reported RTL = " + juce::String (reportedRoundTrip)
                              + ", return level = " + juce::String (returnLevels.back(), 1)
                              + "dB, noise floor = " + juce::String (noiseFloors.back(), 1) + "dB");

        correlations.push_back (correlateChannel (samples, capture.getNumSamples(), signal, window.start, window.end, channel, lags, outcome.logLines));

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
