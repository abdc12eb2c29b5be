#pragma once

#include "app/AudioDeviceStartup.h"
#include "app/LostDisplay.h"
#include "app/MainWindow.h"
#include "app/ProgramEnd.h"
#include "app/QuitSignals.h"
#include "app/SingleInstanceLock.h"
#include "app/TamberloDeviceManager.h"
#include "core/ClearableFileLogger.h"
#include "engine/SweepTester.h"
#include "results/LogTableData.h"
#include "ui/theme/RtlLookAndFeel.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The root object of the program: it owns the settings, the debug log, the audio
    device manager, the measurement engine, the results log with its archive and its
    measurements log, the main window and the look-and-feel, and hands them, by reference, to the parts that use them. It starts the
    audio devices through AudioDeviceStartup and ends through ProgramEnd, which waits for
    the results log's load and saves. */
class TamberloApplication final : public juce::JUCEApplication
{
public:
    /** Wires the engine's Windows Audio warning to its box. */
    TamberloApplication();

    //==============================================================================
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    /** Says why the program cannot run, and quits once the user has read it. */
    void refuseToStart (const juce::String& lockProblem);

    /** Removes what saves interrupted in an earlier run left in the data folder and
        beside the results archive. */
    void removeLeftoverTemporaryFiles();

    /** Gives the window its device selector once the audio start-up has ended. */
    void createDeviceSelector();

    /** The end after the connection to the display broke: the ordinary end's saves and
        the device's close, without a single call to the display. Never returns. */
    void endWithoutTheDisplay();

    enum class EndCause
    {
        quit,
        displayLost
    };

    /** The one end sequence, with the exit codes of ProgramEnd: the window's state, the
        start-up thread, the archive's last save, the device's close and the log's closing
        lines. After a quit, a step that cannot finish ends the program at once; after the
        display is lost, it never returns and makes no call to the display. */
    void endInOrder (EndCause cause);

    //==============================================================================
    juce::ApplicationProperties appProperties;
    std::unique_ptr<ClearableFileLogger> logger;
    TamberloDeviceManager deviceManager;
    SweepTester sweepTester { deviceManager };
    /** Made once this instance holds the lock; it outlives the window that shows it. */
    std::unique_ptr<LogTableData> resultsLog;
    /** The results log's CSV lines, one per result; made with the results log. */
    std::unique_ptr<ClearableFileLogger> measurementsLog;
    std::unique_ptr<MainWindow> mainWindow;
    Gui::RtlLookAndFeel lookAndFeel;
    ProgramEnd programEnd;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<SingleInstanceLock> instanceLock;
    std::unique_ptr<LostDisplay> lostDisplay;
    bool hasShutDown = false;
    AudioDeviceStartup audioStartup { deviceManager, sweepTester, [this]
                                      { createDeviceSelector(); } };

    /** Tests reach the parts that they drive through it (tests/support/ApplicationProbe.h). */
    template <typename>
    friend class ApplicationProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamberloApplication)
};
