#pragma once

#include "core/ClearableFileLogger.h"
#include "engine/SweepTester.h"
#include "results/LogTableData.h"
#include "ui/InnerTooltipWindow.h"
#include "ui/LogTab.h"
#include "ui/MainTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The main window's content: the header, the "Main", "Log" and "About" tabs, the zoom
    buttons and the application's tooltip window. It receives every finished
    measurement from the engine and hands it on. */
class MainComponent final : public juce::Component,
                            public juce::SettableTooltipClient,
                            public juce::ChangeListener
{
public:
    /** Shows the results of the engine, measures with the device manager's devices and
        shows and changes the results log; the debug log may be null. */
    MainComponent (SweepTester& engine, juce::AudioDeviceManager& deviceManager, LogTableData& resultsLog, ClearableFileLogger* debugLog);
    ~MainComponent() override;

    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** One zoom step: in when true, out when false. A step in that would make the smallest
        content larger than its display can show is not taken, so every control stays
        within reach. */
    void changeZoom (bool zoomIn);

    /** The smallest size of the content, in logical pixels. */
    static constexpr int minimumWidth = 840;
    static constexpr int minimumHeight = 640;

    /** Asks the main tab to create its audio device selector. */
    void createDeviceSelector();

    /** Stores what the user typed but has not yet confirmed, before the window goes. */
    void storeEditsInProgress();

    //==============================================================================
    InnerTooltipWindow tooltipWindow { *this, 700 };
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtBottom };
    MainTab mainTab;
    LogTab logTab;
    juce::TextButton zoomInButton;
    juce::TextButton zoomOutButton;
    const float minZoom = 0.7f;
    const float maxZoom = 2.0f;

private:
    /** Whether the smallest content and its window's frame fit the display at this zoom;
        true while the component is not on the screen. */
    bool fitsOnItsDisplay (float scale) const;

    SweepTester& engine;

    // The header band above the tabs.
    void drawHeaderShape (juce::Graphics& g, juce::Colour colour);
    void drawTitleBanner (juce::Graphics& g, float cornerRadius, juce::Colour colour);
    void drawTitleText (juce::Graphics& g, const juce::String& text, const juce::Font& font);
    void drawLogo (juce::Graphics& g, int x);
    void drawMakerName (juce::Graphics& g, int x, const juce::Font& font);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
