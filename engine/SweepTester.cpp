#include "engine/SweepTester.h"

#include "app/TamberloApplication.h"

SweepTester::SweepTester() : SweepTester (TamberloApplication::getApp()->deviceManager) {}

SweepTester::SweepTester (juce::AudioDeviceManager& manager) : deviceManager (manager)
{
    deviceManager.addChangeListener (this);
}

SweepTester::~SweepTester()
{
    // Nothing of the device manager may reach the engine once it is gone.
    deviceManager.removeAudioCallback (this);
    deviceManager.removeChangeListener (this);
}

void SweepTester::audioDeviceIOCallbackWithContext (const float* const*,
                                                    int,
                                                    float* const* outputChannelData,
                                                    int numOutputChannels,
                                                    int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    for (int channel = 0; channel < numOutputChannels; ++channel)
        if (outputChannelData[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[channel], numSamples);
}

void SweepTester::audioDeviceAboutToStart (juce::AudioIODevice*) {}
void SweepTester::audioDeviceStopped() {}
void SweepTester::timerCallback() {}
void SweepTester::changeListenerCallback (juce::ChangeBroadcaster*) {}
