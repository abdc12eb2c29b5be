#pragma once

#include "engine/SimulatedLoopbackDeviceType.h"
#include "support/FaultInjectingLoopbackDevice.h"

/** The simulated loopback device type for tests: its device is one that tests can hold,
    step and make fail (FaultInjectingLoopbackDevice). */
class FaultInjectingLoopbackDeviceType final : public SimulatedLoopbackDeviceType
{
public:
    explicit FaultInjectingLoopbackDeviceType (const FaultInjectingLoopbackDevice::Settings& settings = {},
                                               const juce::String& deviceTypeName = defaultTypeName);

    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    FaultInjectingLoopbackDevice::Settings settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaultInjectingLoopbackDeviceType)
};
