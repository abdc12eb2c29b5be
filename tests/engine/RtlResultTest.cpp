/*
 * Checks that a default RtlResult marks every field as not measured (zero time and counts, empty
 * names, latency -1, levels -200 and -250 dB, all flags false, "N/A" input, no notes) and that
 * copying and move-assigning carry fields over while leaving the source unaffected.
 */
#include "engine/RtlResult.h"

#include <gtest/gtest.h>

TEST (RtlResult, DefaultRecordMarksEverythingAsNotMeasured)
{
    const RtlResult r;

    EXPECT_EQ (r.dateTime.toMilliseconds(), 0);
    EXPECT_TRUE (r.deviceTypeName.isEmpty());
    EXPECT_TRUE (r.deviceName.isEmpty());
    EXPECT_EQ (r.measurementType, 0);
    EXPECT_EQ (r.sampleRateHz, 0.0);

    // Every buffer, latency, CoreAudio, channel and bit-depth count starts at 0.
    for (auto value : { r.bufferSizeSamples, r.deviceInputLatencySamples, r.deviceOutputLatencySamples, r.coreAudioDeviceInputLatency, r.coreAudioDeviceOutputLatency, r.coreAudioInputSafetyOffset, r.coreAudioOutputSafetyOffset, r.coreAudioInputBufferFrameSize, r.coreAudioOutputBufferFrameSize, r.coreAudioInputStreamLatency, r.coreAudioOutputStreamLatency, r.numInputs, r.numOutputs, r.bitDepth })
        EXPECT_EQ (value, 0);

    // -1 is the no-latency mark; the level defaults -200 and -250 dB are the same values a
    // no-analysis record keeps in the measurement tests.
    EXPECT_EQ (r.latencySamples, -1);
    EXPECT_EQ (r.returnLevelDb, -200.0f);
    EXPECT_EQ (r.noiseFloorDb, -250.0f);
    EXPECT_EQ (r.correlationFactor, 0.0f);

    for (auto flag : { r.validMeasurement, r.deviceRestarted, r.deviceStopped, r.deviceError, r.xRunOccurred, r.suspectResult, r.extendedMode })
        EXPECT_FALSE (flag);

    EXPECT_EQ (r.activeInput, "N/A");
    EXPECT_TRUE (r.notes.isEmpty());
}

TEST (RtlResult, CopyIsIndependentOfItsSource)
{
    RtlResult source;
    // juce::Time takes milliseconds since the epoch; the trailing 123 checks that the copy keeps
    // sub-second precision.
    source.dateTime = juce::Time (1700000000123);
    source.deviceTypeName = "JACK";
    source.deviceName = "system";
    source.sampleRateHz = 48000.0;
    source.bufferSizeSamples = 256;
    source.latencySamples = 300;
    source.returnLevelDb = -6.2f;
    source.noiseFloorDb = -90.5f;
    source.correlationFactor = 25.0f;
    source.validMeasurement = true;
    source.activeInput = "in_1";
    source.notes = "first";

    RtlResult copy = source;
    EXPECT_EQ (copy.dateTime, source.dateTime);
    EXPECT_EQ (copy.deviceTypeName, source.deviceTypeName);
    EXPECT_EQ (copy.deviceName, source.deviceName);
    EXPECT_EQ (copy.sampleRateHz, source.sampleRateHz);
    EXPECT_EQ (copy.bufferSizeSamples, source.bufferSizeSamples);
    EXPECT_EQ (copy.latencySamples, source.latencySamples);
    EXPECT_EQ (copy.returnLevelDb, source.returnLevelDb);
    EXPECT_EQ (copy.noiseFloorDb, source.noiseFloorDb);
    EXPECT_EQ (copy.correlationFactor, source.correlationFactor);
    EXPECT_EQ (copy.validMeasurement, source.validMeasurement);
    EXPECT_EQ (copy.activeInput, source.activeInput);
    EXPECT_EQ (copy.notes, source.notes);

    // Changing the copy's notes must leave the source's unchanged.
    copy.notes = "changed";
    EXPECT_EQ (source.notes, "first");

    RtlResult assigned;
    // Move assignment must carry the changed notes and the other fields into a default-built
    // record.
    assigned = std::move (copy);
    EXPECT_EQ (assigned.notes, "changed");
    EXPECT_EQ (assigned.latencySamples, 300);
}
