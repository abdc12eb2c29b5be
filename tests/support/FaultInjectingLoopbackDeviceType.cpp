/*
 * Creates the fault-injecting device for the device names this type accepts. Each device it
 * creates gets a copy of the settings given at construction, so each starts with the same loop and
 * faults.
 */
#include "support/FaultInjectingLoopbackDeviceType.h"

FaultInjectingLoopbackDeviceType::FaultInjectingLoopbackDeviceType (const FaultInjectingLoopbackDevice::Settings& initialSettings,
                                                                    const juce::String& deviceTypeName)
    : SimulatedLoopbackDeviceType (initialSettings, deviceTypeName),
      settings (initialSettings)
{
}

juce::AudioIODevice* FaultInjectingLoopbackDeviceType::createDevice (const juce::String& outputDeviceName,
                                                                     const juce::String& inputDeviceName)
{
    // For names the type does not accept, this returns nullptr.
    return namesItsDevice (outputDeviceName, inputDeviceName) ? new FaultInjectingLoopbackDevice (getTypeName(), settings) : nullptr;
}
