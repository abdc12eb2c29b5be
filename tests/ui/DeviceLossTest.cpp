#include "core/AppInfo.h"
#include "core/ClearableFileLogger.h"
#include "engine/SweepTester.h"
#include "results/LogTableData.h"
#include "support/AlertWindows.h"
#include "support/FaultInjectingLoopbackDeviceType.h"
#include "support/TestEnvironment.h"
#include "ui/LostDeviceRecovery.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

namespace
{
/** The window's content on a simulated device that stands at its first sample until the
    test lets it go, as the program builds it once its devices are up. */
class DeviceLoss : public testing::Test
{
protected:
    void SetUp() override
    {
        FaultInjectingLoopbackDevice::Settings settings;
        settings.realTimePace = false;
        settings.holdAtSample = 0;
        manager.addAudioDeviceType (std::make_unique<FaultInjectingLoopbackDeviceType> (settings));
        manager.setCurrentAudioDeviceType (SimulatedLoopbackDeviceType::defaultTypeName, false);

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = settings.deviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        setup.inputChannels = setup.outputChannels = 1;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
        manager.addAudioCallback (&engine);
        content.createDeviceSelector();
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
        ASSERT_TRUE (TestEnvironment::waitUntil ("the results archive to be read", [this]
                                                 { return results.isLoaded(); }));
    }

    void TearDown() override
    {
        AlertWindows::closeAll();
        manager.removeAudioCallback (&engine);
        manager.closeAudioDevice();
    }

    FaultInjectingLoopbackDevice& device() { return *dynamic_cast<FaultInjectingLoopbackDevice*> (manager.getCurrentAudioDevice()); }
    MainTab& tab() { return content.getMainTab(); }

    static testing::AssertionResult waitForTheLossBox (const juce::AudioIODevice& lost)
    {
        return TestEnvironment::waitUntil ("the box that says the device has gone", [&]
                                           {
                                               for (const auto& box : AlertWindows::findOpen())
                                                   if (box.message == LostDeviceRecovery::describeLoss (lost))
                                                       return true;

                                               return false; });
    }

    /** The selector's list that its label names, such as "Sample rate:"; null when there is none. */
    juce::ComboBox* findSettingList (const juce::String& labelText)
    {
        juce::ComboBox* found = nullptr;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&component); label != nullptr && label->getText() == labelText)
                found = dynamic_cast<juce::ComboBox*> (label->getAttachedComponent());

            for (auto* child : component.getChildren())
                visit (*child);
        };
        visit (*tab().getDeviceSelector());
        return found;
    }

    juce::AudioDeviceManager manager;
    SweepTester engine { manager };
    LogTableData results;
    const std::unique_ptr<ClearableFileLogger> measurementsLog = ClearableFileLogger::createInDataFolder (AppInfo::measurementsLogFileName);
    MainComponent content { engine, manager, results, *measurementsLog, nullptr };
};
} // namespace

// A test that the device's loss ends: the result still reaches the panel and the table, and
// the user is told once, in the box about the loss, which answers the mouse.
TEST_F (DeviceLoss, ATestEndedByTheLossIsToldInOneBoxThatTheMouseCloses)
{
    tab().getExtendedModeToggle().setToggleState (true, juce::dontSendNotification);
    tab().extendedModeClicked();
    tab().getMeasureButton().onClick();
    ASSERT_TRUE (engine.isRunning());

    auto& lost = device();
    lost.requestLoss();
    ASSERT_TRUE (TestEnvironment::waitUntil ("the stopped test in the table", [this]
                                             { return results.getNumRows() == 1 && tab().getMeasureButton().isEnabled(); }));
    ASSERT_TRUE (waitForTheLossBox (lost));

    EXPECT_TRUE (tab().getCurrentResult().deviceStopped);
    const auto boxes = AlertWindows::findOpen();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].message, LostDeviceRecovery::describeLoss (lost));

    EXPECT_TRUE (AlertWindows::clickButton ("OK"));
    EXPECT_TRUE (TestEnvironment::waitUntil ("the box to close after its click", []
                                             { return AlertWindows::findOpen().empty(); }));
}

namespace
{
/** The device no longer runs: its driver has closed it (true) or only stopped it (false). */
class DeviceThatNoLongerRuns : public DeviceLoss, public testing::WithParamInterface<bool>
{
};
} // namespace

// "Measure RTL" without a device that runs does nothing: no record of the stop, no box.
TEST_P (DeviceThatNoLongerRuns, MeasureDoesNothing)
{
    if (GetParam())
        device().requestLoss();
    else
        device().requestStop();

    ASSERT_TRUE (TestEnvironment::waitUntil ("the device to stop", [this]
                                             { return ! device().isPlaying(); }));
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    AlertWindows::closeAll();

    tab().getMeasureButton().onClick();
    // The engine's record of a test that cannot start would come through two messages.
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    ASSERT_TRUE (TestEnvironment::runPostedMessages());

    EXPECT_FALSE (engine.isRunning());
    EXPECT_EQ (results.getNumRows(), 0);
    EXPECT_TRUE (tab().getMeasureButton().isEnabled());
    EXPECT_EQ (tab().getBusyOverlay().getParentComponent(), nullptr);
    EXPECT_TRUE (AlertWindows::findOpen().empty());
}

INSTANTIATE_TEST_SUITE_P (ClosedOrStopped, DeviceThatNoLongerRuns, testing::Bool());

// While the device is gone, its settings are not made up: the rate and buffer lists say that
// it has stopped and take no picks; they show the device's settings again once it is back.
TEST_F (DeviceLoss, TheSettingListsShowNoMadeUpSettingsWhileTheDeviceIsGone)
{
    const auto listsEnabled = [this] (bool enabled)
    {
        auto* rates = findSettingList ("Sample rate:");
        auto* sizes = findSettingList ("Audio buffer size:");
        return rates != nullptr && sizes != nullptr && rates->isEnabled() == enabled && sizes->isEnabled() == enabled;
    };
    ASSERT_TRUE (listsEnabled (true));
    ASSERT_EQ (findSettingList ("Sample rate:")->getText(), "48000 Hz");

    auto& lost = device();
    lost.requestLoss();
    ASSERT_TRUE (waitForTheLossBox (lost));
    ASSERT_TRUE (TestEnvironment::waitUntil ("the lists to show the loss", [&]
                                             { return listsEnabled (false); }));

    for (auto* list : { findSettingList ("Sample rate:"), findSettingList ("Audio buffer size:") })
    {
        EXPECT_EQ (list->getText(), "");
        EXPECT_EQ (list->getSelectedId(), 0);
        EXPECT_EQ (list->getTextWhenNothingSelected(), "(device stopped)");
    }

    AlertWindows::closeAll();
    tab().getResetDeviceButton().onClick();
    ASSERT_TRUE (TestEnvironment::waitUntil ("the lists to show the device again", [&]
                                             { return listsEnabled (true); }));

    auto* reopened = manager.getCurrentAudioDevice();
    ASSERT_NE (reopened, nullptr);
    ASSERT_TRUE (reopened->isPlaying());
    auto* rates = findSettingList ("Sample rate:");
    auto* sizes = findSettingList ("Audio buffer size:");
    EXPECT_EQ (rates->getText(), juce::String (juce::roundToInt (reopened->getCurrentSampleRate())) + " Hz");
    EXPECT_EQ (rates->getTextWhenNothingSelected(), "");
    EXPECT_EQ (sizes->getSelectedId(), reopened->getCurrentBufferSizeSamples());
    EXPECT_EQ (sizes->getTextWhenNothingSelected(), "");
}
