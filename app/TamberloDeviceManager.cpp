/*
 * Builds the program's device manager from JUCE's driver types plus the simulated loopback type,
 * each wrapped as a SkippableScanDeviceType, and watches its own change messages. Until
 * handOverToMessageThread runs, the change callback returns at once. After it, each change of the
 * current type's name brings one rescan of that type and, where it now lists devices and none is
 * open, an open of its defaults. The hand-over records the type current then, so picking that same
 * type does not count as a change.
 */
#include "app/TamberloDeviceManager.h"

#include "app/SkippableScanDeviceType.h"
#include "engine/SimulatedLoopbackDeviceType.h"

// The manager listens to itself; the destructor removes the listener before the base class is torn
// down.
TamberloDeviceManager::TamberloDeviceManager() { addChangeListener (this); }

TamberloDeviceManager::~TamberloDeviceManager() { removeChangeListener (this); }

void TamberloDeviceManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Until the hand-over the device manager is the start-up thread's.
    if (! handedOver || getCurrentAudioDeviceType() == typeLastSeen)
        return;

    // Recorded before the scan and the open, so any later change message for the same type,
    // including one the open below may send, returns at the check above.
    typeLastSeen = getCurrentAudioDeviceType();

    auto* type = getCurrentDeviceTypeObject();

    if (type == nullptr)
        return;

    type->scanForDevices();

    // A type that still offers nothing stays picked, with no device, as the user chose.
    if (getCurrentAudioDevice() == nullptr && ! type->getDeviceNames (false).isEmpty())
        initialiseWithDefaultDevices (1, 1);
}

void TamberloDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::OwnedArray<juce::AudioIODeviceType> driverTypes;
    juce::AudioDeviceManager::createAudioDeviceTypes (driverTypes);
    driverTypes.add (new SimulatedLoopbackDeviceType());

    // Taken from the front one at a time, so JUCE's order is kept and the loopback type stays
    // last; removeAndReturn gives up the array's ownership, so each type ends up owned only by its
    // wrapper.
    while (! driverTypes.isEmpty())
        types.add (holdAsSkippable (std::unique_ptr<juce::AudioIODeviceType> (driverTypes.removeAndReturn (0))).release());
}

void TamberloDeviceManager::addDeviceType (std::unique_ptr<juce::AudioIODeviceType> driverType)
{
    addAudioDeviceType (holdAsSkippable (std::move (driverType)));
}

void TamberloDeviceManager::withoutRescans (const std::function<void()>& work)
{
    forEachSkippableType ([] (SkippableScanDeviceType& type)
                          { type.setScansSkipped (true); });
    work();
    forEachSkippableType ([] (SkippableScanDeviceType& type)
                          { type.setScansSkipped (false); });
}

void TamberloDeviceManager::handOverToMessageThread()
{
    handedOver = true;
    typeLastSeen = getCurrentAudioDeviceType();
    forEachSkippableType ([] (SkippableScanDeviceType& type)
                          { type.passNewsOn(); });
}

std::unique_ptr<SkippableScanDeviceType> TamberloDeviceManager::holdAsSkippable (std::unique_ptr<juce::AudioIODeviceType> driverType) const
{
    // A type made after the hand-over passes its news on at once.
    return std::make_unique<SkippableScanDeviceType> (std::move (driverType), ! handedOver);
}

void TamberloDeviceManager::forEachSkippableType (const std::function<void (SkippableScanDeviceType&)>& action)
{
    // Types added by any path other than holdAsSkippable fail the cast and are left alone.
    for (auto* type : getAvailableDeviceTypes())
        if (auto* skippable = dynamic_cast<SkippableScanDeviceType*> (type))
            action (*skippable);
}
