#pragma once

#include "engine/TestSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The analysis of one finished capture: for each channel its noise floor, its return
    level and its correlation with the pattern; then the best channel's delay, judged.

    A function of its inputs alone: no device, no thread, no logger. The lines it would
    log come back with the result, in their order.
*/
namespace CaptureAnalysis
{
/** The capture samples searched for the returned pattern, [start, end). */
struct SearchWindow
{
    int start = 0;
    int end = 0;
};

/** From the sample before the pattern's start to five reported round trips past the
    pattern's end, cut at the end of the capture. A driver may report any value at all: the
    end is worked out in 64 bits and kept between the window's start and the capture's end. */
SearchWindow searchWindowFor (const TestSignal& signal, juce::int64 reportedRoundTrip, int captureLength);

/** What the analysis found, as the fields of the measurement record take it. */
struct Outcome
{
    /** Measured round trip in samples; -1 when no valid delay was found. */
    int latencySamples = -1;
    bool validMeasurement = false;
    bool suspectResult = false;
    /** The best channel's levels and correlation peak; 0 when the capture has no channel. */
    float returnLevelDb = 0.0f;
    float noiseFloorDb = 0.0f;
    float correlationFactor = 0.0f;
    /** The capture channel whose correlation peak is highest; -1 for none. */
    int bestChannel = -1;
    /** The analysis lines for the debug log, without their common prefix. */
    juce::StringArray logLines;
};

/** Analyses a capture of the signal's test. A glitch during the capture, or a sample in
    the analysed range that is not a finite number, makes the measurement invalid whatever
    was found; so does a correlation peak at a lag where the pattern would run past the end
    of the capture, which only a return cut by that end gives. */
Outcome analyse (const juce::AudioBuffer<float>& capture,
                 const TestSignal& signal,
                 SearchWindow window,
                 juce::int64 reportedRoundTrip,
                 bool glitchDetected);
} // namespace CaptureAnalysis
