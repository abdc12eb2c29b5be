#pragma once

#include "app/AudioDeviceThread.h"
#include "app/MainWindow.h"
#include "app/QuitSignals.h"
#include "app/SingleInstanceLock.h"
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
        engine and then gives the main tab its device selector.

        Who may touch the device manager: from launchAudioStartup() until onAudioStarted()
        runs, the start-up thread alone. It scans, opens and registers without the message
        manager's lock, so the window keeps running meanwhile, and therefore nothing of
        ours on the message thread may reach the device manager then: the main tab has no
        selector and its device buttons do nothing while it initialises, and the engine is
        taken off the device manager's change listeners until onAudioStarted() hands the
        device manager over to the message thread, for good, and lets the listeners look
        at it once. (JUCE's JACK device reacts to port connections on the message thread;
        that only restarts the device through the device manager's callback lock, which
        the start-up thread's one remaining step, registering the engine, also takes. The
        news of a changed device list that JUCE's types send waits for the hand-over; see
        SkippableScanDeviceType.)
    */
    void launchAudioStartup();
    void startAudio();
    bool hasOnlyRegularAsioDevices();
    bool isAsioTypeAvailable();
    void onAudioStarted();

    /** Waits at most the given time for a start-up thread that is still opening devices;
        returns false when it is still inside a driver call. */
    bool waitForAudioStartup (int timeoutMilliseconds);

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
    /** The debug log's closing lines. */
    void writeClosingLines();
    /** Ends the program when the message thread does not begin the quit that a signal
        asked for (see QuitSignals). */
    void endWithoutTheMessageThread();

    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<SingleInstanceLock> instanceLock;
    DeferredCall audioStartupDelay { [this]
                                     { launchAudioStartup(); } };
    DeferredCall audioStartedCall { [this]
                                    { onAudioStarted(); } };
    std::unique_ptr<AudioDeviceThread> startupThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamberloApplication)
};
