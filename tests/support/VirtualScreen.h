#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

class X11Connection;

/** A private X server of a chosen size for one test, with a window manager when asked for,
    and a connection to it through which the test finds, looks at and drives a program's
    window as a user would. Every wait is bounded; the server and the window manager end
    with this object.
*/
class VirtualScreen final
{
public:
    VirtualScreen (int width, int height, bool withWindowManager);
    ~VirtualScreen();

    /** Closes the test's own connection, so that the programs started next are the server's
        only clients, as at the start of a desktop session (the server starts afresh once
        its last client leaves). findWindow() then connects for each look; the other
        questions and requests below do nothing. */
    void letGo();

    /** Starts a window manager on a screen that has none, and returns at once, as a desktop
        does when it starts its programs at the same moment; false when it could not start. */
    bool startWindowManagerNow();

    /** Ends the window manager, if one runs. */
    void stopWindowManager();

    /** The value of DISPLAY for programs on this screen; empty when the server did not start
        (or its window manager did not come up). */
    juce::String getDisplayName() const { return displayName; }

    /** Why the screen did not start, when it did not. */
    juce::String getStartProblem() const { return startProblem; }

    juce::Rectangle<int> getScreenArea() const { return screenArea; }

    /** The shown window with this title, or 0. A program may replace its window while it
        starts, so ask again rather than keep the answer. */
    unsigned long findWindow (const juce::String& title);

    /** The window's content on the screen, in pixels of the screen. */
    juce::Rectangle<int> getContentArea (unsigned long window);

    /** The content with the window manager's frame around it (the content alone without a
        window manager). */
    juce::Rectangle<int> getFrameArea (unsigned long window);

    /** True when the window manager shows the window maximised in both directions. */
    bool isMaximised (unsigned long window);

    /** True when the window's _NET_WM_STATE holds the state of this name. */
    bool hasState (unsigned long window, const char* state);

    /** Asks the window manager to maximise the window, as its title bar's button does, or in
        height alone. */
    void requestMaximise (unsigned long window, bool horizontally = true);

    /** Asks the window manager to minimise the window, as its title bar's button does. */
    void minimise (unsigned long window);

    /** Asks the window manager to show the window again and give it the focus, as a task
        bar or a window list does (wmctrl -a, xdotool windowactivate). */
    void activate (unsigned long window);

    /** The window's text property of this name in UTF-8, if it has one of that type. */
    std::optional<juce::String> readText (unsigned long window, const char* name, const char* type);

    /** Asks the window manager to leave the maximised state, as its title bar's button does. */
    void requestRestore (unsigned long window);

    /** The smallest content size that the window asks of the window manager, if it asks. */
    std::optional<juce::Point<int>> getMinimumSize (unsigned long window);

    /** Destroys the window from outside its program, as a tool that closes windows does. */
    void destroyWindow (unsigned long window);

    /** Breaks the connection of the program that owns the window, as xkill and a desktop's
        force-quit do. */
    void killClientOf (unsigned long window);

    /** Ends the X server, as when a session's display goes away; nothing can be asked of the
        screen afterwards, and its display name is empty. */
    void endServer();

    /** A turn of the mouse wheel with Ctrl held, at a point of the window's content. */
    void ctrlWheel (unsigned long window, juce::Point<int> contentPoint, bool up);

    /** A click of the left button at a point of the window's content. */
    void click (unsigned long window, juce::Point<int> contentPoint);

    /** A double click of the left button at a point of the window's content. */
    void doubleClick (unsigned long window, juce::Point<int> contentPoint);

    /** Asks the window to close, as the close button of its title bar does. */
    void askToClose (unsigned long window);

    /** The window with this title in the window manager's list of the windows it manages
        (what task bars and wmctrl -l show), or 0. */
    unsigned long findListedWindow (const juce::String& title);

    /** Asks the window manager to close the window, as a task bar or wmctrl -c does. */
    void closeThroughWindowManager (unsigned long window);

    /** Moves the pointer to a point of the window's content, or of the screen. */
    void hover (unsigned long window, juce::Point<int> contentPoint);
    void movePointerTo (juce::Point<int> screenPoint);

    /** The colours (0xRRGGBB) of an area of the screen, row by row. */
    std::vector<juce::uint32> grab (juce::Rectangle<int> area);

private:
    bool startServer (int width, int height);
    juce::String startServerOnce (int width, int height);
    bool startWindowManager();
    void moveMouseTo (unsigned long window, juce::Point<int> contentPoint);
    void clickTimes (unsigned long window, juce::Point<int> contentPoint, int times);

    pid_t serverPid = -1;
    pid_t windowManagerPid = -1;
    std::unique_ptr<X11Connection> connection;
    juce::String displayName;
    juce::Rectangle<int> screenArea;
    juce::String startProblem;
    juce::TemporaryFile serverOutput, serverErrors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualScreen)
};
