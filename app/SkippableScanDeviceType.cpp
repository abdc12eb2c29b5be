/*
 * Wraps a driver's device type, forwarding queries and device creation to it, while scans can be
 * skipped and the driver's list-change news goes through an async update so listeners are called
 * on the message thread. News that comes before passNewsOn() is kept as a single pending flag and
 * delivered then.
 */
#include "app/SkippableScanDeviceType.h"

#include <utility>

// driverTypeToUse must not be null: its name is read in the initialiser before it is moved.
SkippableScanDeviceType::SkippableScanDeviceType (std::unique_ptr<juce::AudioIODeviceType> driverTypeToUse, bool holdNewsUntilHandOver)
    : juce::AudioIODeviceType (driverTypeToUse->getTypeName()),
      driverType (std::move (driverTypeToUse)),
      holdingNews (holdNewsUntilHandOver)
{
    driverType->addListener (this);
}

SkippableScanDeviceType::~SkippableScanDeviceType()
{
    // Cancelling first keeps a queued update from calling listeners on an object being destroyed.
    cancelPendingUpdate();
    driverType->removeListener (this);
}

void SkippableScanDeviceType::passNewsOn()
{
    holdingNews = false;

    // The flag is cleared as it is read, so several changes held before hand-over produce one
    // call.
    if (std::exchange (newsWaiting, false))
        callDeviceChangeListeners();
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
    triggerAsyncUpdate();
}

void SkippableScanDeviceType::handleAsyncUpdate()
{
    if (holdingNews)
        newsWaiting = true;
    else
        callDeviceChangeListeners();
}
