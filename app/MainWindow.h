#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/WindowManagerSizeHints.h"
#include "app/WindowManagerState.h"
#include "core/DeferredCall.h"

class MainComponent;

/** The program's single top-level window: it holds the main component and keeps its
    size, full-screen state and zoom in the settings between runs. */
class MainWindow final : public juce::DocumentWindow
{
public:
    MainWindow();
    ~MainWindow() override;

    void closeButtonPressed() override;
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;

    /** Gives the main tab its audio device selector once the devices are open. */
    void createDeviceSelector();

    /** The window's content, owned by the window. */
    MainComponent* mainComponent = nullptr;

private:
    bool isShownFullScreen() const;
    void placeCentred (int width, int height);
    bool fitIfDue();
    void checkForTheFrame();
    void fitToDisplay();
    juce::BorderSize<int> getWindowFrame() const;
    void applyFittedBounds (juce::Rectangle<int> bounds);

    std::unique_ptr<juce::XmlElement> windowState;
    DeferredCall fullScreenRestore { [this]
                                     { setFullScreen (true); } };
    WindowManagerState windowManager;
    WindowManagerSizeHints sizeHints;

    /** JUCE learns the window manager's frame from a property that may come after the
        last move or resize it reports, and then says nothing; and the window manager may
        answer an earlier request for a size after the window has fitted itself. So after
        it shows, until it holds its fit with a known frame (for at most ten seconds), the
        window looks now and then and fits itself again. */
    DeferredCall frameCheck { [this]
                              { checkForTheFrame(); } };
    int frameChecks = 0;

    /** The content's size in logical pixels as the user last chose it; the window shows
        less only where the display cannot hold it at the current zoom. */
    juce::Rectangle<int> wantedSize { 840, 640 };

    /** True while the window sizes itself; those resizes are nobody's choice. */
    bool isFitting = false;

    /** The size the window last gave itself. */
    juce::Rectangle<int> fittedSize;

    /** The window manager's frame when the window was last fitted: the frame only becomes
        known once the window is on the screen, and a new one needs a new fit. */
    juce::BorderSize<int> frameAtLastFit;

    /** After a change of zoom or screen JUCE keeps the window's size on the screen; the
        next move or resize fits it again, and that passing size is nobody's choice. */
    bool isFitDue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
