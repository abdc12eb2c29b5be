#pragma once

#include <juce_core/juce_core.h>

/** The record of one measurement: when and on what it was taken, what the driver
    reports, what was measured, how it was judged, and the user's notes.

    The field names are also the record's XML attribute names, in this order.
*/
struct RtlResult
{
    juce::Time dateTime;
    juce::String deviceTypeName;
    juce::String deviceName;
    int measurementType = 0;
    double sampleRateHz = 0.0;
    int bufferSizeSamples = 0;
    int deviceInputLatencySamples = 0;
    int deviceOutputLatencySamples = 0;
    int coreAudioDeviceInputLatency = 0;
    int coreAudioDeviceOutputLatency = 0;
    int coreAudioInputSafetyOffset = 0;
    int coreAudioOutputSafetyOffset = 0;
    int coreAudioInputBufferFrameSize = 0;
    int coreAudioOutputBufferFrameSize = 0;
    int coreAudioInputStreamLatency = 0;
    int coreAudioOutputStreamLatency = 0;
    int latencySamples = -1;
    float returnLevelDb = -200.0f;
    float noiseFloorDb = -250.0f;
    float correlationFactor = 0.0f;
    bool validMeasurement = false;
    bool deviceRestarted = false;
    bool deviceStopped = false;
    bool deviceError = false;
    int numInputs = 0;
    int numOutputs = 0;
    juce::String activeInput { "N/A" };
    int bitDepth = 0;
    bool xRunOccurred = false;
    bool suspectResult = false;
    bool extendedMode = false;
    juce::String notes;
};
