#pragma once

#include "app/WindowManagerSizeHints.h"
#include "app/WindowManagerState.h"
#include "core/DeferredCall.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a window whole on its display: it places the window, fits it again when the zoom,
    the screen or the window manager's frame change, and keeps apart the size the user
    chose from the sizes the window gave itself. */
class WindowPlacement final
{
public:
    /** The largest content the window asks for, in logical pixels. */
    static constexpr int maximumSize = 10000;

    /** The window and its window manager's state must outlive this object. */
    WindowPlacement (juce::ResizableWindow& windowToPlace, const WindowManagerState& windowManagerState, juce::Point<int> minimumContent);

    /** Makes the window hand its limits to the window manager through this object. */
    void takeOverTheSizeLimits();

    /** Puts the window on the desktop as one native window, its content of the given size
        centred on the primary display as far as it fits; the window manager finds it there
        with its limits when it is shown. */
    void openCentred (int width, int height);

    /** Starts looking for the window manager's frame, once the window shows. */
    void watchForTheFrame();

    /** The window's resized(), moved() and parentSizeChanged() pass their news on here. */
    void windowResized();
    void windowMoved();
    void scaleChanged();

    /** The content's size as the user last chose it. */
    juce::Rectangle<int> getWantedSize() const noexcept { return wantedSize; }

    /** True when the window shows maximised or full screen. */
    bool isShownFullScreen() const;

private:
    WindowManagerState::Maximised getMaximised() const;
    bool isMaximisedAnyWay() const;
    bool fitIfDue();
    void checkForTheFrame();
    bool holdsItsFit() const;
    void settleWhenHeld();
    void fitToDisplay();
    juce::Rectangle<int> centredOnPrimaryDisplay() const;
    juce::BorderSize<int> getWindowFrame() const;
    void applyFittedBounds (juce::Rectangle<int> bounds);

    juce::ResizableWindow& window;
    const WindowManagerState& windowManager;
    const juce::Point<int> minimum;
    WindowManagerSizeHints sizeHints;

    /** JUCE learns the window manager's frame from a property that may come after the
        last move or resize it reports, and then says nothing; the window manager may
        answer an earlier request for a size after the window has fitted itself, place the
        window where it likes as it takes it on, or leave the request to show the window
        unanswered while it starts up. So after it shows, and again whenever a window
        manager frames it anew, until it has settled (for at most ten seconds, or for as long
        as no window manager has shown it), the window looks now and then, asks again and
        fits itself again. */
    DeferredCall frameCheck { [this]
                              { checkForTheFrame(); } };
    int frameChecks = 0;

    /** The content's size in logical pixels as the user last chose it; the window shows
        less only where the display cannot hold it at the current zoom. */
    juce::Rectangle<int> wantedSize { minimum.x, minimum.y };

    /** True while the window sizes itself; those resizes are nobody's choice. */
    bool isFitting = false;

    /** The place and size the window last gave itself. */
    juce::Rectangle<int> fittedBounds;

    /** True once the window manager has framed the window and the window holds the place
        and size it gave itself. Until then every move and resize is the window manager's
        taking it on (its own placement, a transient size, a clamp to the limits), and the
        window keeps asking to be centred at the user's size; from then on a move or resize
        that the window did not make itself is the user's. Without a window manager there is
        no frame by which the user could move or resize the window. */
    bool isSettled = false;

    /** How many looks in a row have found the window framed, on the screen and holding its
        fit: a move the window manager sent may still wait for the window to read it. */
    int heldChecks = 0;

    /** True once the user has moved or resized the window: it is centred until then. */
    bool isPlacedByTheUser = false;

    /** The window manager's frame when the window was last fitted: the frame only becomes
        known once the window is on the screen, and a new one needs a new fit. */
    juce::BorderSize<int> frameAtLastFit;

    /** After a change of zoom or screen JUCE keeps the window's size on the screen; the
        next move or resize fits it again, and that passing size is nobody's choice. */
    bool isFitDue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowPlacement)
};
