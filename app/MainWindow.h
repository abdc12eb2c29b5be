#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/WindowManagerState.h"
#include "app/WindowPlacement.h"
#include "core/DeferredCall.h"

class ClearableFileLogger;
class LogTableData;
class MainComponent;
class SweepTester;

/** The program's single top-level window: it holds the main component and keeps its
    size, full-screen state and zoom in the settings between runs. */
class MainWindow final : public juce::DocumentWindow
{
public:
    /** The engine, the device manager, the results log, its measurements log and the debug
        log go to the main component; the settings keep the window's state. All of them must
        outlive the window. */
    MainWindow (SweepTester& engine,
                juce::AudioDeviceManager& deviceManager,
                LogTableData& resultsLog,
                ClearableFileLogger& measurementsLog,
                ClearableFileLogger* debugLog,
                juce::PropertiesFile& settings);
    ~MainWindow() override;

    void closeButtonPressed() override;
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;

    /** Gives the main tab its audio device selector once the devices are open. */
    void createDeviceSelector();

    /** Stores what the user typed but has not yet confirmed, before the window goes. */
    void storeEditsInProgress();

    /** Writes the window's state to the settings as last seen, without asking the display:
        for an end after the display has gone. */
    void saveLastKnownState();

    /** The window's content. */
    MainComponent& getMainComponent() const noexcept { return *mainComponent; }

private:
    /** The window's content, owned by the window. */
    MainComponent* mainComponent = nullptr;

    void pointerLeftWithTheWindow();
    void saveState (bool fullScreen);

    juce::PropertiesFile& settings;
    std::unique_ptr<juce::XmlElement> windowState;
    DeferredCall fullScreenRestore { [this]
                                     { setFullScreen (true); } };
    WindowManagerState windowManager;
    WindowPlacement placement;
    bool lastSeenFullScreen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
