#include "app/TamberloDeviceManager.h"

#include "engine/SimulatedLoopbackDeviceType.h"

void TamberloDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);
    types.add (new SimulatedLoopbackDeviceType());
}
