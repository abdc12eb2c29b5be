#include "app/AudioDeviceStartup.h"

namespace
{
constexpr int launchDelayMs = 10;
const juce::String asioTypeName { "ASIO" };

/** False once the quit has asked the start-up thread to give up its remaining steps. */
bool mayContinue() { return ! juce::Thread::currentThreadShouldExit(); }
} // namespace

AudioDeviceStartup::AudioDeviceStartup (TamberloDeviceManager& deviceManagerToOpen, SweepTester& engine, std::function<void()> createDeviceSelector)
    : deviceManager (deviceManagerToOpen), sweepTester (engine), createSelector (std::move (createDeviceSelector))
{
}

void AudioDeviceStartup::launchSoon() { launchDelay.triggerAfter (launchDelayMs); }

bool AudioDeviceStartup::finish (int stillMilliseconds) { return thread == nullptr || thread->finish (stillMilliseconds); }

void AudioDeviceStartup::launch()
{
    // Taken back in onAudioStarted(), once the device manager belongs to the message thread.
    deviceManager.removeChangeListener (&sweepTester);

    thread = std::make_unique<AudioDeviceThread> ("Audio start-up", [this]
                                                  { startAudio(); });
    thread->start();
}

void AudioDeviceStartup::startAudio()
{
    // The steps run without the message manager's lock; between them the thread gives up
    // when the program is quitting.
    const bool regularAsioOnly = hasOnlyRegularAsioDevices();

    if (! regularAsioOnly)
    {
        if (! mayContinue())
            return;

        deviceManager.initialiseWithDefaultDevices (1, 1);

        if (! mayContinue())
            return;

        deviceManager.setCurrentAudioDeviceType (asioTypeName, false);
    }
    else
    {
        if (isAsioTypeAvailable())
            deviceManager.setCurrentAudioDeviceType (asioTypeName, false);

        if (! mayContinue())
            return;

        deviceManager.initialiseWithDefaultDevices (1, 1);
    }

    if (! mayContinue())
        return;

    deviceManager.addAudioCallback (&sweepTester);

    // From here on the start-up thread leaves the device manager alone.
    audioStartedCall.trigger();
}

bool AudioDeviceStartup::hasOnlyRegularAsioDevices()
{
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != asioTypeName)
            continue;

        for (const auto& name : type->getDeviceNames (false))
            if (name.containsIgnoreCase ("Koord") || name.containsIgnoreCase ("Flex"))
                return false;
    }

    return true;
}

bool AudioDeviceStartup::isAsioTypeAvailable()
{
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (type->getTypeName() == asioTypeName)
            return true;

    return false;
}

void AudioDeviceStartup::onAudioStarted()
{
    // The device manager now belongs to the message thread: the engine listens again
    // and hears of the devices the start-up opened.
    deviceManager.handOverToMessageThread();
    deviceManager.addChangeListener (&sweepTester);
    sweepTester.changeListenerCallback (&deviceManager);

    deviceManager.withoutRescans ([this]
                                  { createSelector(); });
}
