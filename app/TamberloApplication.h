#pragma once

#include "app/MainWindow.h"
#include "app/SingleInstanceLock.h"
#include "app/StartupThread.h"
#include "app/TamberloDeviceManager.h"
#include "core/ClearableFileLogger.h"
#include "core/DeferredCall.h"
#include "engine/SweepTester.h"
#include "ui/theme/RtlLookAndFeel.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The root object of the program: it owns the settings, the debug log, the audio
    device manager, the measurement engine, the main window and the look-and-feel, and
    hands them to the parts that use them. Only the application's own folder reaches it
    through getApp(). */
class TamberloApplication final : public juce::JUCEApplication
{
public:
    /** Wires the engine's Windows Audio warning to its box. */
    TamberloApplication();

    /** The running application, or nullptr when there is none. */
    static TamberloApplication* getApp();

    //==============================================================================
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    //==============================================================================
    /** Audio start-up: opens the default devices on a background thread, registers the
        engine and then gives the main tab its device selector. */
    void launchAudioStartup();
    void startAudio();
    bool hasOnlyRegularAsioDevices();
    bool isAsioTypeAvailable();
    void onAudioStarted();

    /** Waits until a start-up thread that is still opening devices has finished. */
    void waitForAudioStartup();

    /** Says why the program cannot run, and quits once the user has read it. */
    void refuseToStart (const juce::String& lockProblem);

    /** Removes what saves interrupted in an earlier run left in the data folder and
        beside the results archive. */
    void removeLeftoverTemporaryFiles();

    //==============================================================================
    juce::ApplicationProperties appProperties;
    std::unique_ptr<ClearableFileLogger> logger;
    TamberloDeviceManager deviceManager;
    SweepTester sweepTester { deviceManager };
    std::unique_ptr<MainWindow> mainWindow;
    Gui::RtlLookAndFeel lookAndFeel;

private:
    std::unique_ptr<SingleInstanceLock> instanceLock;
    DeferredCall audioStartupDelay { [this]
                                     { launchAudioStartup(); } };
    std::unique_ptr<StartupThread> startupThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamberloApplication)
};
