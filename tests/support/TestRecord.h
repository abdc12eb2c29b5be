#pragma once

#include "engine/RtlResult.h"

/** Builds the measurement record that a test needs: made at the given time, and beyond the
    defaults only what the test names. */
class TestRecord final
{
public:
    explicit TestRecord (juce::int64 millisecondsSinceEpoch) { record.dateTime = juce::Time (millisecondsSinceEpoch); }

    TestRecord& device (const juce::String& name)
    {
        record.deviceName = name;
        return *this;
    }

    TestRecord& notes (const juce::String& text)
    {
        record.notes = text;
        return *this;
    }

    /** A valid measurement of 300 samples on a JACK device at 48000 Hz with buffers of 256. */
    TestRecord& validMeasurement()
    {
        record.deviceTypeName = "JACK";
        record.sampleRateHz = 48000.0;
        record.bufferSizeSamples = 256;
        record.latencySamples = 300;
        record.validMeasurement = true;
        return *this;
    }

    TestRecord& latency (int samples)
    {
        record.latencySamples = samples;
        return *this;
    }

    operator RtlResult() const { return record; }

private:
    RtlResult record;
};
