#include "ui/LostDeviceRecovery.h"

#include "core/AppInfo.h"

namespace
{
// Marks a list whose picks pass through here first.
const juce::Identifier picksCaught { "picksCaughtAfterALoss" };
} // namespace

LostDeviceRecovery::LostDeviceRecovery (juce::AudioDeviceManager& deviceManagerToWatch)
    : deviceManager (deviceManagerToWatch)
{
}

LostDeviceRecovery::~LostDeviceRecovery() { deviceManager.removeChangeListener (this); }

void LostDeviceRecovery::watch (juce::AudioDeviceSelectorComponent& selectorToWatch)
{
    selector = &selectorToWatch;
    deviceManager.addChangeListener (this);
    listsUpdate.trigger();
}

juce::String LostDeviceRecovery::describeLoss (const juce::AudioIODevice& device)
{
    return "The audio device \"" + device.getName() + "\" (" + device.getTypeName()
           + ") has stopped: its driver or server has gone away.\n\nOnce it is back, pick the device type or the device again in the list.";
}

bool LostDeviceRecovery::tellLossIfStopped()
{
    auto* device = deviceManager.getCurrentAudioDevice();

    // A driver stops calling the device before it closes it: a device on its way out
    // counts as gone already.
    if (device == nullptr || isDeviceRunning())
        return false;

    tellLoss (*device);
    return true;
}

void LostDeviceRecovery::tellLoss (const juce::AudioIODevice& device)
{
    if (lossTold)
        return;

    lossTold = true;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, AppInfo::name, describeLoss (device), "OK");
}

void LostDeviceRecovery::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // JUCE deletes a device that fails to open, and restarts one on the message thread: one
    // that is current but no longer runs was stopped or closed by its driver.
    if (! tellLossIfStopped())
        lossTold = false;

    // After the selector has shown the change.
    listsUpdate.trigger();
}

bool LostDeviceRecovery::isDeviceRunning() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->isPlaying();
}

void LostDeviceRecovery::updateLists()
{
    const bool open = isDeviceRunning();

    forEachList ([&] (juce::ComboBox& list, bool isTypeList)
                 {
                     if (! isTypeList && isSettingList (list))
                         updateSettingList (list, open);

                     if (! isTypeList && ! showsDevice (list))
                         return;

                     catchPicks (list, isTypeList);

                     if (! open)
                         dimEntry (list); });
}

void LostDeviceRecovery::forEachList (const std::function<void (juce::ComboBox& list, bool isTypeList)>& action)
{
    if (selector == nullptr)
        return;

    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        for (auto* child : component.getChildren())
        {
            if (auto* list = dynamic_cast<juce::ComboBox*> (child))
                action (*list, &component == selector.getComponent());

            visit (*child);
        }
    };
    visit (*selector);
}

bool LostDeviceRecovery::showsDevice (const juce::ComboBox& list) const
{
    const auto* device = deviceManager.getCurrentAudioDevice();
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    const auto shown = list.getText().isNotEmpty() ? list.getText() : list.getTextWhenNothingSelected();

    return device != nullptr && type != nullptr && shown.isNotEmpty()
           && (type->getDeviceNames (false).contains (shown) || type->getDeviceNames (true).contains (shown));
}

bool LostDeviceRecovery::isSettingList (const juce::ComboBox& list) const
{
    // The selector names its sample rate and buffer size lists with labels attached to them.
    auto* parent = list.getParentComponent();

    if (parent == nullptr)
        return false;

    for (auto* child : parent->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getAttachedComponent() == &list)
            return label->getText() == juce::translate ("Sample rate:") || label->getText() == juce::translate ("Audio buffer size:");

    return false;
}

void LostDeviceRecovery::updateSettingList (juce::ComboBox& list, bool open)
{
    list.setEnabled (open);

    if (open)
    {
        list.setTextWhenNothingSelected ({});
        return;
    }

    // A closed device reports a rate of 0 Hz and no buffer sizes: neither is its setting.
    list.setSelectedId (0, juce::dontSendNotification);
    list.setTextWhenNothingSelected (juce::translate ("(device stopped)"));
}

void LostDeviceRecovery::dimEntry (juce::ComboBox& list)
{
    if (list.getSelectedId() == 0)
        return;

    list.setTextWhenNothingSelected (list.getText());
    list.setSelectedId (0, juce::dontSendNotification);
}

void LostDeviceRecovery::catchPicks (juce::ComboBox& list, bool isTypeList)
{
    if (list.getProperties().contains (picksCaught))
        return;

    list.getProperties().set (picksCaught, true);
    auto selectorsOwn = std::move (list.onChange);
    list.onChange = [this, &list, isTypeList, selectorsOwn]
    {
        const bool afterALoss = ! isDeviceRunning();

        if (afterALoss)
            beforePick (list);

        if (selectorsOwn != nullptr)
            selectorsOwn();

        // The selector makes a type current, but opens nothing when it already is.
        if (afterALoss && isTypeList && deviceManager.getCurrentAudioDevice() == nullptr)
            openTheTypeAgain();
    };
}

void LostDeviceRecovery::beforePick (juce::ComboBox& picked)
{
    // The lists show their entries again, for the selector, which reads its set-up from them.
    forEachList ([&] (juce::ComboBox& list, bool)
                 {
                     if (&list != &picked && list.getSelectedId() == 0 && list.getTextWhenNothingSelected().isNotEmpty())
                         list.setText (list.getTextWhenNothingSelected(), juce::dontSendNotification);

                     list.setTextWhenNothingSelected ({}); });

    // A closed device never opens again: the pick makes a new one, from a fresh look.
    deviceManager.closeAudioDevice();

    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        type->scanForDevices();
}

void LostDeviceRecovery::openTheTypeAgain()
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    // A type that still offers nothing stays picked, with no device.
    if (type != nullptr && ! type->getDeviceNames (false).isEmpty())
        deviceManager.initialiseWithDefaultDevices (1, 1);
}
