#include "app/SkippableScanDeviceType.h"

SkippableScanDeviceType::SkippableScanDeviceType (std::unique_ptr<juce::AudioIODeviceType> driverTypeToUse)
    : juce::AudioIODeviceType (driverTypeToUse->getTypeName()),
      driverType (std::move (driverTypeToUse))
{
    driverType->addListener (this);
}

SkippableScanDeviceType::~SkippableScanDeviceType()
{
    driverType->removeListener (this);
}

void SkippableScanDeviceType::scanForDevices()
{
    // A skipped scan leaves the driver's lists as its last scan left them.
    if (! scansSkipped)
        driverType->scanForDevices();
}

juce::StringArray SkippableScanDeviceType::getDeviceNames (bool wantInputNames) const
{
    return driverType->getDeviceNames (wantInputNames);
}

int SkippableScanDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return driverType->getDefaultDeviceIndex (forInput);
}

int SkippableScanDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return driverType->getIndexOfDevice (device, asInput);
}

bool SkippableScanDeviceType::hasSeparateInputsAndOutputs() const
{
    return driverType->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* SkippableScanDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    return driverType->createDevice (outputDeviceName, inputDeviceName);
}

void SkippableScanDeviceType::audioDeviceListChanged()
{
    callDeviceChangeListeners();
}
