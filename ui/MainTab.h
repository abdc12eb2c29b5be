#pragma once

#include "engine/RtlResult.h"
#include "engine/SweepTester.h"
#include "ui/LostDeviceRecovery.h"
#include "ui/MostRecentResultPanel.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The "Main" tab: the "Measure RTL" button, the last-measurement panel, the device
    buttons and, once the audio devices are up, the device selector. */
class MainTab final : public juce::Component, public juce::Timer
{
public:
    /** Starts measurements on the engine and changes the devices of the device manager. */
    MainTab (SweepTester& engine, juce::AudioDeviceManager& deviceManager);
    ~MainTab() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Enters (false) or leaves (true) the wait state. */
    void setUiEnabled (bool enabled);

    /** Creates the device selector and ends the start-up wait. */
    void createDeviceSelector();

    /** Shows a new result and ends the measurement wait. */
    void showResult (RtlResult result);

    /** Tells the user, once per loss, when the current device has stopped running on its
        own; true when it has. */
    bool tellLossOfDevice() { return lostDeviceRecovery.tellLossIfStopped(); }

    void measureClicked();
    void extendedModeClicked();
    void selectNextSampleRate();
    void selectNextBufferSize();
    void resetAudioDevice();
    void storeCompareClicked();

    //==============================================================================
    const RtlResult& getCurrentResult() const noexcept { return currentResult; }
    const RtlResult& getStoredResult() const noexcept { return storedResult; }
    bool isInCompareMode() const noexcept { return compareMode; }

    /** True until the audio start-up has ended and the device selector is made. */
    bool isInitialising() const noexcept { return initialising; }

    /** Null until the audio start-up has ended. */
    juce::AudioDeviceSelectorComponent* getDeviceSelector() noexcept { return deviceSelector.get(); }

    /** The component that holds the wait cursor over the tab; it is the tab's child only
        while the tab waits. */
    const juce::Component& getBusyOverlay() const noexcept { return *busyOverlay; }

    juce::TextButton& getMeasureButton() noexcept { return *measureButton; }
    juce::ToggleButton& getExtendedModeToggle() noexcept { return *extendedModeToggle; }
    MostRecentResultPanel& getResultPanel() noexcept { return *resultPanel; }
    juce::TextButton& getNextSampleRateButton() noexcept { return *nextSampleRateButton; }
    juce::TextButton& getNextBufferSizeButton() noexcept { return *nextBufferSizeButton; }
    juce::TextButton& getResetDeviceButton() noexcept { return *resetDeviceButton; }
    juce::TextButton& getStoreCompareButton() noexcept { return *storeCompareButton; }

private:
    /** Tells the user when no device is open; returns true then. */
    bool warnIfNoDevice() const;

    /** Applies the entry after the device's current one in its own list, wrapping round;
        changes nothing when the current value is not in the list. */
    template <typename Value>
    void selectNextSetting (const juce::Array<Value>& available,
                            const std::function<bool (Value)>& isCurrent,
                            const std::function<void (juce::AudioDeviceManager::AudioDeviceSetup&, Value)>& apply);

    SweepTester& engine;
    juce::AudioDeviceManager& deviceManager;

    RtlResult currentResult;
    RtlResult storedResult;
    bool compareMode = false;
    std::unique_ptr<juce::Component> busyOverlay;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    std::unique_ptr<juce::TextButton> measureButton;
    std::unique_ptr<juce::ToggleButton> extendedModeToggle;
    std::unique_ptr<MostRecentResultPanel> resultPanel;
    std::unique_ptr<juce::TextButton> nextSampleRateButton;
    std::unique_ptr<juce::TextButton> nextBufferSizeButton;
    std::unique_ptr<juce::TextButton> resetDeviceButton;
    std::unique_ptr<juce::TextButton> storeCompareButton;
    bool initialising = true;

    LostDeviceRecovery lostDeviceRecovery { deviceManager };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainTab)
};
