#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** A driver's device type as the program's device manager holds it: it passes every call on
    to the driver's own type, except that its scans can be skipped for a while (see
    TamberloDeviceManager::withoutRescans), and passes the driver's news of a changed device
    list on to its own listeners. */
class SkippableScanDeviceType final : public juce::AudioIODeviceType,
                                      private juce::AudioIODeviceType::Listener
{
public:
    explicit SkippableScanDeviceType (std::unique_ptr<juce::AudioIODeviceType> driverTypeToUse);
    ~SkippableScanDeviceType() override;

    /** Only the thread that owns the device manager may call this. */
    void setScansSkipped (bool shouldSkip) noexcept { scansSkipped = shouldSkip; }

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    void audioDeviceListChanged() override;

    std::unique_ptr<juce::AudioIODeviceType> driverType;
    bool scansSkipped = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkippableScanDeviceType)
};
