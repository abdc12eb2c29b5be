#pragma once

// JUCE's headers first: X11's macros would clash with JUCE's names.
#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>

#include <initializer_list>
#include <optional>
#include <vector>

/** A test's own connection to an X server, so that JUCE's connection and its state are left
    alone, with the requests that tests make over it to look at and drive other programs'
    windows. Once a test connects, the test program ignores X errors: a window of another
    program may go at any moment, and Xlib's default handler would end the test program.
*/
class X11Connection final
{
public:
    /** Connects to the display of this name, or to that of DISPLAY when the name is empty. */
    explicit X11Connection (const juce::String& displayName = {});
    ~X11Connection();

    /** Null when the server could not be reached. */
    ::Display* get() const noexcept { return display; }

    ::Window getRoot() const;

    /** The atom of this name, made now if no program has used it yet. */
    Atom getAtom (const char* name) const;

    /** A window property of 32-bit items of this type, as longs as Xlib hands them over;
        empty when the window has no such property. */
    std::vector<long> readProperty (::Window window, const char* name, Atom type) const;

    /** A window property of 8-bit items of this type as UTF-8 text; empty when the window
        has no such property. */
    std::optional<juce::String> readText (::Window window, const char* name, Atom type) const;

    /** The window's children, lowest first. */
    std::vector<::Window> getChildren (::Window window) const;

    /** The window's area within its parent while the window is shown. */
    std::optional<juce::Rectangle<int>> getShownArea (::Window window) const;

    /** Sends a message of this type about the window to the destination, which sees it when
        it listens for the given events (or, with no events, when it is the window itself). */
    void sendMessage (::Window window, const char* type, std::initializer_list<long> data, ::Window destination, long eventMask) const;

    //==============================================================================
    /** True when the window manager shows the window maximised in both directions. */
    bool isMaximised (::Window window) const;

    /** True when the window's _NET_WM_STATE holds the state of this name. */
    bool hasState (::Window window, const char* state) const;

    /** Asks the window manager to maximise the window, as its title bar's button does, or,
        when not horizontally, as a middle click on that button does in some window managers. */
    void requestMaximise (::Window window, bool horizontally = true) const;

    /** Asks the window manager to leave the maximised state, as its title bar's button does. */
    void requestRestore (::Window window) const;

    /** The smallest content size that the window asks of the window manager, if it asks. */
    std::optional<juce::Point<int>> getMinimumSize (::Window window) const;

    /** True when the event is a request to the window manager to maximise a window. */
    bool isMaximiseRequest (const XEvent& event) const;

private:
    void requestMaximisedState (::Window window, long action, bool horizontally) const;

    ::Display* display;

    JUCE_DECLARE_NON_COPYABLE (X11Connection)
};
