#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the window manager has done to a window that JUCE does not report itself. It asks
    the X server over a connection of its own: a question on JUCE's connection would take
    JUCE's pending input events off the socket, where JUCE would not see them until the
    next event came. */
class WindowManagerState final
{
public:
    WindowManagerState();
    ~WindowManagerState();

    /** True when the window manager shows the window maximised in both directions, or
        full screen. JUCE's own full-screen flag only covers what JUCE set itself. */
    bool isMaximised (const juce::Component& window) const;

    /** Asks the window manager to map the window maximised, as a window's state is set before
        it is first shown; a request sent later is lost when it comes before the window
        manager has taken the window on. */
    void askToOpenMaximised (const juce::Component& window) const;

private:
    void* connection = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowManagerState)
};
