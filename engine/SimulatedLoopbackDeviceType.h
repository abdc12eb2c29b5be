#pragma once

#include "engine/SimulatedLoopbackSettings.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** A device type with one simulated device that loops every output back to the input of
    the same index, so that a machine without a sound card still has a device to measure
    and tests can measure a loop whose every property they choose.

    To keep a real device first, add it after JUCE's own types: a device manager creates
    its own types only while it has none, so ask it for its types before adding this one.
*/
class SimulatedLoopbackDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* defaultTypeName = "Simulated loopback";

    explicit SimulatedLoopbackDeviceType (const SimulatedLoopbackSettings& settings = {},
                                          const juce::String& deviceTypeName = defaultTypeName);

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

protected:
    /** True when the names ask for this type's one device; an empty name asks for no other. */
    bool namesItsDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) const;

private:
    SimulatedLoopbackSettings settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedLoopbackDeviceType)
};
