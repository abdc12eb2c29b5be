#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include "engine/SimulatedLoopbackDeviceType.h"
#include "engine/SweepTester.h"
#include "ui/WindowsAudioWarning.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
juce::Array<juce::AlertWindow*> warningBoxes()
{
    juce::Array<juce::AlertWindow*> boxes;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (box->getName() == "Tamberlo")
                boxes.add (box);

    return boxes;
}

void dismissWarningBoxes()
{
    for (auto* box : warningBoxes())
        box->exitModalState (0);

    TestEnvironment::waitUntil ([]
                                { return warningBoxes().isEmpty(); },
                                2000);
}

/** An engine on a device manager whose only device type bears the given name, its
    warning wired to the box as the application wires it. */
struct DeviceTypeRig
{
    explicit DeviceTypeRig (const juce::String& typeName)
    {
        engine.onWindowsAudioDevice = showWindowsAudioWarning;

        // JUCE unloads libX11 when it is done with it; kept loaded, the library's own
        // lasting allocations stay attributable to it in leak reports.
        static const auto* keepX11Loaded = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);
        juce::ignoreUnused (keepX11Loaded);

        SimulatedLoopbackSettings settings;
        settings.realTimePace = false;
        settings.holdAtSample = 0;
        manager.addAudioDeviceType (std::make_unique<SimulatedLoopbackDeviceType> (settings, typeName));
        manager.setCurrentAudioDeviceType (typeName, false);
        // Choosing the type opens its default device: begin without one.
        manager.closeAudioDevice();
    }

    ~DeviceTypeRig()
    {
        manager.closeAudioDevice();
        dismissWarningBoxes();
    }

    void openDevice()
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = "Loopback";
        setup.inputChannels = setup.outputChannels = 1;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        EXPECT_EQ (manager.setAudioDeviceSetup (setup, true), "");
        TestEnvironment::pumpMessages (50);
    }

    LogCapture log;
    juce::AudioDeviceManager manager;
    SweepTester engine { manager };
};
} // namespace

TEST (WindowsAudioWarning, ShownOnceWhenAWindowsDeviceIsCurrent)
{
    DeviceTypeRig rig ("Windows Audio (Low Latency Mode)");

    // No current device yet: nothing is shown, and the warning stays pending.
    rig.manager.sendChangeMessage();
    TestEnvironment::pumpMessages (50);
    EXPECT_TRUE (warningBoxes().isEmpty());

    rig.openDevice();
    ASSERT_TRUE (TestEnvironment::waitUntil ([]
                                             { return warningBoxes().size() == 1; },
                                             2000));
    dismissWarningBoxes();

    // Further changes of the same run stay silent.
    rig.manager.closeAudioDevice();
    rig.openDevice();
    rig.manager.sendChangeMessage();
    TestEnvironment::pumpMessages (100);
    EXPECT_TRUE (warningBoxes().isEmpty());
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
        TestEnvironment::pumpMessages (50);
        EXPECT_EQ (warningBoxes().size(), typeCase.warns ? 1 : 0);
    }
}

TEST (WindowsAudioWarning, OtherBroadcastersChangeNothing)
{
    DeviceTypeRig rig ("Windows Audio");
    rig.openDevice();
    dismissWarningBoxes();

    juce::ChangeBroadcaster other;
    rig.engine.changeListenerCallback (&other);
    TestEnvironment::pumpMessages (50);
    EXPECT_TRUE (warningBoxes().isEmpty());
}
