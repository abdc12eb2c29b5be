#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

class SkippableScanDeviceType;

/** The program's audio device manager: JUCE's device types, then the simulated loopback
    device, so a real device always comes first and a machine without any sound card
    still has a device to measure. Every type is held as a SkippableScanDeviceType. */
class TamberloDeviceManager final : public juce::AudioDeviceManager, private juce::ChangeListener
{
public:
    TamberloDeviceManager();
    ~TamberloDeviceManager() override;

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

    /** Adds a driver's device type the way the program holds its own. */
    void addDeviceType (std::unique_ptr<juce::AudioIODeviceType> driverType);

    /** Runs `work` while no device type scans for devices. JUCE's device selector scans its
        type again whenever it builds its settings panel, on the message thread; a driver
        whose scan is slow or hangs would hold the window there, although the start-up
        thread has just scanned every type. */
    void withoutRescans (const std::function<void()>& work);

    /** The start-up hands the device manager over to the message thread: the types pass
        on the news of changed device lists from now on (see SkippableScanDeviceType). */
    void handOverToMessageThread();

private:
    /** When the user picks another device type, looks for its devices again: JUCE looks
        only once, at start-up, so a server or driver that has come up since (a JACK server
        started after the program) would stay unseen. When that finds devices and none is
        open, the type's default devices open, as at start-up. Message thread only. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    std::unique_ptr<SkippableScanDeviceType> holdAsSkippable (std::unique_ptr<juce::AudioIODeviceType> driverType) const;
    void forEachSkippableType (const std::function<void (SkippableScanDeviceType&)>& action);

    /** Message thread only. */
    bool handedOver = false;
    juce::String typeLastSeen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamberloDeviceManager)
};
