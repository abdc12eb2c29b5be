#include "app/TamberloDeviceManager.h"

#include "app/SkippableScanDeviceType.h"
#include "engine/SimulatedLoopbackDeviceType.h"

void TamberloDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::OwnedArray<juce::AudioIODeviceType> driverTypes;
    juce::AudioDeviceManager::createAudioDeviceTypes (driverTypes);
    driverTypes.add (new SimulatedLoopbackDeviceType());

    while (! driverTypes.isEmpty())
        types.add (new SkippableScanDeviceType (std::unique_ptr<juce::AudioIODeviceType> (driverTypes.removeAndReturn (0)), ! handedOver));
}

void TamberloDeviceManager::addDeviceType (std::unique_ptr<juce::AudioIODeviceType> driverType)
{
    addAudioDeviceType (std::make_unique<SkippableScanDeviceType> (std::move (driverType), ! handedOver));
}

void TamberloDeviceManager::withoutRescans (const std::function<void()>& work)
{
    setScansSkipped (true);
    work();
    setScansSkipped (false);
}

void TamberloDeviceManager::handOverToMessageThread()
{
    handedOver = true;

    for (auto* type : getAvailableDeviceTypes())
        if (auto* skippable = dynamic_cast<SkippableScanDeviceType*> (type))
            skippable->passNewsOn();
}

void TamberloDeviceManager::setScansSkipped (bool shouldSkip)
{
    for (auto* type : getAvailableDeviceTypes())
        if (auto* skippable = dynamic_cast<SkippableScanDeviceType*> (type))
            skippable->setScansSkipped (shouldSkip);
}
