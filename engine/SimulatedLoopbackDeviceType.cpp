/*
 * Offers a single device, named by the settings, whose list never changes. createDevice builds a
 * new SimulatedLoopbackDevice with this type's name and a copy of its settings, but only when
 * namesItsDevice accepts the requested names.
 */
#include "engine/SimulatedLoopbackDeviceType.h"

#include "engine/SimulatedLoopbackDevice.h"

SimulatedLoopbackDeviceType::SimulatedLoopbackDeviceType (const SimulatedLoopbackSettings& initialSettings,
                                                          const juce::String& deviceTypeName)
    : juce::AudioIODeviceType (deviceTypeName),
      settings (initialSettings)
{
}

// The device list is fixed by the settings, so there is nothing to scan.
void SimulatedLoopbackDeviceType::scanForDevices() {}

juce::StringArray SimulatedLoopbackDeviceType::getDeviceNames (bool) const
{
    return { settings.deviceName };
}

int SimulatedLoopbackDeviceType::getDefaultDeviceIndex (bool) const
{
    return 0;
}

int SimulatedLoopbackDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    // Matches by name only, so any device reporting the settings' name counts as index 0.
    return device != nullptr && device->getName() == settings.deviceName ? 0 : -1;
}

bool SimulatedLoopbackDeviceType::hasSeparateInputsAndOutputs() const
{
    return false;
}

juce::AudioIODevice* SimulatedLoopbackDeviceType::createDevice (const juce::String& outputDeviceName,
                                                                const juce::String& inputDeviceName)
{
    return namesItsDevice (outputDeviceName, inputDeviceName) ? new SimulatedLoopbackDevice (getTypeName(), settings) : nullptr;
}

bool SimulatedLoopbackDeviceType::namesItsDevice (const juce::String& outputDeviceName,
                                                  const juce::String& inputDeviceName) const
{
    // For example, with the device named "Loopback", the names "" and "Loopback" pass, while any
    // other non-empty name on either side refuses the request.
    for (const auto& name : { outputDeviceName, inputDeviceName })
        if (name.isNotEmpty() && name != settings.deviceName)
            return false;

    return true;
}
