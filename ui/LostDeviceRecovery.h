#pragma once

#include "core/DeferredCall.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** Keeps the device selector of use when the open device goes away under the program: a
    JACK server that stops closes its clients' devices, and JUCE goes on holding the closed
    device as the current one, which can never open again.

    The user is told in a warning box, once per loss. While the current device does not
    run, the selector's list of device types, and its lists that show the gone device, show
    their entries dimmed, as nothing picked: a list ignores a pick of the entry it shows,
    and so picking the same type or device again would do nothing. A pick there looks for
    the type's devices again and opens them anew, so a server that has come back is found.
    Its sample rate and buffer size lists, which a gone device cannot fill (JACK's reports
    0 Hz), are disabled and say that the device has stopped.
*/
class LostDeviceRecovery final : private juce::ChangeListener
{
public:
    /** The device manager must outlive this object. */
    explicit LostDeviceRecovery (juce::AudioDeviceManager& deviceManager);
    ~LostDeviceRecovery() override;

    /** Starts watching the device manager and the selector's lists. Message thread, once
        the start-up has handed the device manager over to it. */
    void watch (juce::AudioDeviceSelectorComponent& selector);

    /** The text of the warning box about a device that went away. */
    static juce::String describeLoss (const juce::AudioIODevice& device);

    /** Tells the user, once per loss, when the current device no longer runs (its driver has
        stopped calling it, or closed it); true when it does not run. A measurement that the
        loss ended asks here, so that the loss is told in one box, whichever comes first. */
    bool tellLossIfStopped();

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void tellLoss (const juce::AudioIODevice& device);
    bool isDeviceRunning() const;
    void updateLists();
    void updateSettingList (juce::ComboBox& list, bool open);
    bool isSettingList (const juce::ComboBox& list) const;
    void forEachList (const std::function<void (juce::ComboBox& list, bool isTypeList)>& action);
    bool showsDevice (const juce::ComboBox& list) const;
    void dimEntry (juce::ComboBox& list);
    void catchPicks (juce::ComboBox& list, bool isTypeList);
    void beforePick (juce::ComboBox& picked);
    void openTheTypeAgain();

    juce::AudioDeviceManager& deviceManager;
    juce::Component::SafePointer<juce::AudioDeviceSelectorComponent> selector;
    bool lossTold = false;
    DeferredCall listsUpdate { [this]
                               { updateLists(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LostDeviceRecovery)
};
