#pragma once

#include "core/ClearableFileLogger.h"
#include "core/DeferredCall.h"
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
        shows and changes the results log and its measurements log; the debug log may be null. */
    MainComponent (SweepTester& engine,
                   juce::AudioDeviceManager& deviceManager,
                   LogTableData& resultsLog,
                   ClearableFileLogger& measurementsLog,
                   ClearableFileLogger* debugLog);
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

    /** Restores the zoom of an earlier run: the stored zoom, or where the smallest content
        would not fit the display at that zoom, the largest zoom step below it at which it
        does, so that every control is within reach. The window manager's frame only becomes
        known once the window shows; until the user zooms, the zoom is checked again each
        time the window is laid out. */
    void restoreZoom (float storedZoom);

    /** The zoom to keep for the next run: the one the user chose last, or the stored one
        while the user has not zoomed, also when this display could not show it. */
    float getZoomToStore() const noexcept { return chosenZoom; }

    /** The smallest size of the content, in logical pixels. */
    static constexpr int minimumWidth = 840;
    static constexpr int minimumHeight = 640;

    /** Asks the main tab to create its audio device selector. */
    void createDeviceSelector();

    /** Stores what the user typed but has not yet confirmed, before the window goes. */
    void storeEditsInProgress();

    //==============================================================================
    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    MainTab& getMainTab() noexcept { return mainTab; }
    LogTab& getLogTab() noexcept { return logTab; }
    juce::TextButton& getZoomInButton() noexcept { return zoomInButton; }
    juce::TextButton& getZoomOutButton() noexcept { return zoomOutButton; }

    static constexpr float minZoom = 0.7f;
    static constexpr float maxZoom = 2.0f;

private:
    InnerTooltipWindow tooltipWindow { *this, 700 };
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtBottom };
    MainTab mainTab;
    LogTab logTab;
    juce::TextButton zoomInButton;
    juce::TextButton zoomOutButton;

    /** Whether the smallest content and its window's frame fit the display at this zoom:
        the display that shows the component, or while a restored zoom is fitted before
        the window shows, the primary display, on which it opens; a frame that is not known
        yet counts as none. True when there is no display to fit. */
    bool fitsOnItsDisplay (float scale) const;

    /** One zoom step out while the restored zoom does not fit. */
    void fitRestoredZoom();

    /** Sets a zoom that the user chose. */
    void setChosenZoom (float scale);

    float chosenZoom = 1.0f;
    bool isZoomRestored = false;
    DeferredCall restoredZoomCheck { [this]
                                     { fitRestoredZoom(); } };

    SweepTester& engine;

    // The header band above the tabs.
    void drawHeaderShape (juce::Graphics& g, juce::Colour colour);
    void drawTitleBanner (juce::Graphics& g, float cornerRadius, juce::Colour colour);
    void drawTitleText (juce::Graphics& g, const juce::String& text, const juce::Font& font);
    void drawLogo (juce::Graphics& g, int x);
    void drawMakerName (juce::Graphics& g, int x, const juce::Font& font);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
