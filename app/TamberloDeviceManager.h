#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The program's audio device manager: JUCE's device types, then the simulated loopback
    device, so a real device always comes first and a machine without any sound card
    still has a device to measure. */
class TamberloDeviceManager final : public juce::AudioDeviceManager
{
public:
    TamberloDeviceManager() = default;

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamberloDeviceManager)
};
