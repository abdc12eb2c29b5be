#include "support/FaultInjectingLoopbackDeviceType.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include "engine/SweepTester.h"

#include <gtest/gtest.h>

namespace
{
/** An engine on a device manager whose only device type bears the given name; it counts
    the engine's Windows Audio warnings. */
struct DeviceTypeRig
{
    explicit DeviceTypeRig (const juce::String& typeName)
    {
        engine.onWindowsAudioDevice = [this]
        { ++numWarnings; };

        FaultInjectingLoopbackDevice::Settings settings;
        settings.realTimePace = false;
        settings.holdAtSample = 0;
        manager.addAudioDeviceType (std::make_unique<FaultInjectingLoopbackDeviceType> (settings, typeName));
        manager.setCurrentAudioDeviceType (typeName, false);
        // Choosing the type opens its default device: begin without one.
        manager.closeAudioDevice();
    }

    ~DeviceTypeRig() { manager.closeAudioDevice(); }

    /** Opens the device; the device manager announces it later, through the message loop. */
    void openDevice()
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = "Loopback";
        setup.inputChannels = setup.outputChannels = 1;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        EXPECT_EQ (manager.setAudioDeviceSetup (setup, true), "");
    }

    LogCapture log;
    juce::AudioDeviceManager manager;
    SweepTester engine { manager };
    int numWarnings = 0;
};
} // namespace

TEST (WindowsAudioWarning, ShownOnceWhenAWindowsDeviceIsCurrent)
{
    DeviceTypeRig rig ("Windows Audio (Low Latency Mode)");

    // No current device yet: nothing is shown, and the warning stays pending.
    rig.manager.sendChangeMessage();
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_EQ (rig.numWarnings, 0);

    rig.openDevice();
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_EQ (rig.numWarnings, 1);

    // Further changes of the same run stay silent.
    rig.manager.closeAudioDevice();
    rig.openDevice();
    rig.manager.sendChangeMessage();
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_EQ (rig.numWarnings, 1);
}

TEST (WindowsAudioWarning, OnlyForTypesNamedWindows)
{
    const struct
    {
        const char* typeName;
        bool warns;
    } cases[] = {
        { "Windows Audio", true },
        { "windows audio (exclusive mode)", true },
        { "ASIO", false },
        { "DirectSound", false },
    };

    for (const auto& typeCase : cases)
    {
        SCOPED_TRACE (typeCase.typeName);
        DeviceTypeRig rig (typeCase.typeName);
        rig.openDevice();
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
        EXPECT_EQ (rig.numWarnings, typeCase.warns ? 1 : 0);
    }
}

TEST (WindowsAudioWarning, OtherBroadcastersChangeNothing)
{
    DeviceTypeRig rig ("Windows Audio");
    rig.openDevice();

    // A Windows device is current and the warning is due, but the news comes from elsewhere.
    juce::ChangeBroadcaster other;
    rig.engine.changeListenerCallback (&other);
    EXPECT_EQ (rig.numWarnings, 0);

    // The device manager's own message brings it.
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_EQ (rig.numWarnings, 1);
}
