#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the window manager has done to a window that JUCE does not report itself. It asks
    the X server over a connection of its own: a question on JUCE's connection would take
    JUCE's pending input events off the socket, where JUCE would not see them until the
    next event came. */
class WindowManagerState final
{
public:
    WindowManagerState();
    ~WindowManagerState();

    /** True when a window manager manages the screen. */
    bool isPresent() const;

    /** The directions in which the window manager shows the window maximised; full screen
        counts as both. JUCE's own full-screen flag covers only what JUCE set itself, and a
        window manager's restore never clears it. */
    struct Maximised
    {
        bool horizontally = false;
        bool vertically = false;
    };

    Maximised getMaximised (const juce::Component& window) const;

    /** True while the window is neither on the screen nor taken on by a window manager:
        its request to be shown has not been answered yet. */
    bool isWaitingToBeShown (const juce::Component& window) const;

    /** True when the window is mapped and shown on the screen. */
    bool isOnScreen (const juce::Component& window) const;

    /** True when the window manager shows the window minimised. */
    bool isMinimised (const juce::Component& window) const;

    /** Sends the request to show the window again. */
    void askToShow (const juce::Component& window) const;

    /** Calls back on the message thread when the window's native window is destroyed from
        outside the program (JUCE ignores that and would go on without a window), and when
        it leaves the screen (minimised, or on another desktop), which JUCE ignores too.
        Only the window's native window at the time of this call is watched. The watch has
        a connection of its own that asks nothing: an answer to a question would take the
        event off the socket, and the message loop would not see it come. */
    void watch (const juce::Component& window, std::function<void()> onDestroyed, std::function<void()> onUnmapped);

    /** Asks the window manager to map the window maximised, as a window's state is set before
        it is first shown; a request sent later is lost when it comes before the window
        manager has taken the window on. */
    void askToOpenMaximised (const juce::Component& window) const;

private:
    void handlePendingEvents();

    void* connection = nullptr;
    void* watchConnection = nullptr;
    unsigned long watchedWindow = 0;
    std::function<void()> onWatchedWindowDestroyed;
    std::function<void()> onWatchedWindowUnmapped;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowManagerState)
};
