#pragma once

#include "engine/RtlResult.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** The measurement engine: plays the test pattern, records the return and publishes
    each result through its change broadcaster. */
class SweepTester final : public juce::AudioIODeviceCallback,
                          public juce::Timer,
                          public juce::ChangeBroadcaster,
                          public juce::ChangeListener
{
public:
    /** Registers with the running application's device manager. */
    SweepTester();
    /** Registers with the given device manager. */
    explicit SweepTester (juce::AudioDeviceManager& manager);
    ~SweepTester() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void startMeasurement() {}
    void setExtendedMode (bool) {}

    RtlResult result;

private:
    juce::AudioDeviceManager& deviceManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SweepTester)
};
