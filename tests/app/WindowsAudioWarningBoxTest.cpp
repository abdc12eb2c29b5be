/*
 * Checks that when the application's device manager switches to a loopback device type registered
 * under the name "Windows Audio", exactly one warning box opens with the expected title, message
 * and icon.
 */
#include "app/TamberloApplication.h"
#include "support/AlertWindows.h"
#include "support/ApplicationProbe.h"
#include "support/FaultInjectingLoopbackDeviceType.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (WindowsAudioWarningBox, TheApplicationShowsItWhenAWindowsAudioDeviceOpens)
{
    TamberloApplication app;
    const ApplicationProbe probe (app);
    FaultInjectingLoopbackDevice::Settings settings;
    settings.realTimePace = false;
    settings.holdAtSample = 0;
    // The fake device type carries the name the warning is expected for, so no real driver is
    // needed.
    probe.deviceManager().addDeviceType (std::make_unique<FaultInjectingLoopbackDeviceType> (settings, "Windows Audio"));
    probe.deviceManager().setCurrentAudioDeviceType ("Windows Audio", true);
    ASSERT_NE (probe.deviceManager().getCurrentAudioDevice(), nullptr);

    // The box may appear only after the device opens, so the test polls rather than checking once.
    ASSERT_TRUE (TestEnvironment::waitUntil ("the warning box", []
                                             { return ! AlertWindows::findOpen().empty(); }));

    const auto boxes = AlertWindows::findOpen();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Tamberlo");
    EXPECT_EQ (boxes[0].message, "You are unlikely to get consistent latency measurements with Windows Audio (especially if you use built-in speakers & microphones).\n\nWe recommend using an ASIO driver instead.");
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);

    // The box is closed before the device so nothing stays open past this test.
    AlertWindows::closeAll();
    probe.deviceManager().closeAudioDevice();
}
