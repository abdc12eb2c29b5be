#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** A driver's device type as the program's device manager holds it: it passes every call on
    to the driver's own type, except that its scans can be skipped for a while (see
    TamberloDeviceManager::withoutRescans).

    The driver's news of a changed device list reaches this type's listeners (the device
    manager) on the message thread only, and not before the start-up has handed the device
    manager over. JUCE's JACK device tells its type from whichever thread opens it and
    from the message thread; a type's listener list must not be walked by two threads at
    once, so the driver's own call does no more than post the news.
*/
class SkippableScanDeviceType final : public juce::AudioIODeviceType,
                                      private juce::AudioIODeviceType::Listener,
                                      private juce::AsyncUpdater
{
public:
    SkippableScanDeviceType (std::unique_ptr<juce::AudioIODeviceType> driverTypeToUse, bool holdNewsUntilHandOver);
    ~SkippableScanDeviceType() override;

    /** Only the thread that owns the device manager may call this. */
    void setScansSkipped (bool shouldSkip) noexcept { scansSkipped = shouldSkip; }

    /** The device manager belongs to the message thread from now on: news that waited is
        passed on, and later news as it comes. Call on the message thread. */
    void passNewsOn();

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    void audioDeviceListChanged() override;
    void handleAsyncUpdate() override;

    std::unique_ptr<juce::AudioIODeviceType> driverType;
    bool scansSkipped = false;
    /** Message thread only. */
    bool holdingNews;
    bool newsWaiting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkippableScanDeviceType)
};
