// JUCE declares its X11 helpers only for files that ask for them; this is the one file
// that reads a window's X11 state, so the X11 names stay out of every other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/WindowManagerState.h"

#include <optional>

#include <poll.h>

namespace
{
::Display* toDisplay (void* connection) { return static_cast<::Display*> (connection); }

::Window windowOf (const juce::Component& window)
{
    // Zero stands for no native window; each query below then answers false or empty, and each
    // request does nothing.
    auto* peer = window.getPeer();
    return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
}

/** The state a window manager has marked the window with (WM_STATE): every window it has
    taken on has one, minimised ones included; none before. */
std::optional<unsigned long> readWindowManagerMark (::Display* display, ::Window windowHandle)
{
    using namespace juce::XWindowSystemUtilities;
    // getIfExists does not create the atom; if no client has ever interned WM_STATE, no window
    // manager can have marked any window.
    const auto wmState = Atoms::getIfExists (display, "WM_STATE");

    if (wmState == None)
        return std::nullopt;

    // At most two longs are asked for, the property is not deleted, and any type is accepted.
    const GetXProperty property (display, windowHandle, wmState, 0, 2, false, AnyPropertyType);

    if (! property.success || property.numItems == 0 || property.data == nullptr)
        return std::nullopt;

    // Format 32 properties come as an array of longs whatever the size of a long. A mark in
    // another format still says that a window manager took the window on.
    return property.actualFormat == 32 ? *reinterpret_cast<const unsigned long*> (property.data) : (unsigned long) WithdrawnState;
}
} // namespace

WindowManagerState::WindowManagerState()
{
    // Without a display there is no window manager to ask, and the connection stays empty.
    connection = juce::X11Symbols::getInstance()->xOpenDisplay (nullptr);
}

// The descriptor is taken off the event loop before its connection closes, so the loop never polls
// a closed socket.
WindowManagerState::~WindowManagerState()
{
    auto* x11 = juce::X11Symbols::getInstance();

    if (watchConnection != nullptr)
    {
        juce::LinuxEventLoop::unregisterFdCallback (x11->xConnectionNumber (toDisplay (watchConnection)));
        x11->xCloseDisplay (toDisplay (watchConnection));
    }

    if (connection != nullptr)
        x11->xCloseDisplay (toDisplay (connection));
}

bool WindowManagerState::isPresent() const
{
    if (connection == nullptr)
        return false;

    using namespace juce::XWindowSystemUtilities;
    auto* display = toDisplay (connection);
    const auto checkAtom = Atoms::getIfExists (display, "_NET_SUPPORTING_WM_CHECK");

    if (checkAtom == None)
        return false;

    // A window manager that follows the EWMH rules puts its check window on the root window; only
    // that property's presence is tested here.
    const GetXProperty property (display, juce::X11Symbols::getInstance()->xDefaultRootWindow (display), checkAtom, 0, 1, false, XA_WINDOW);
    return property.success && property.numItems > 0;
}

WindowManagerState::Maximised WindowManagerState::getMaximised (const juce::Component& window) const
{
    const auto windowHandle = windowOf (window);

    if (windowHandle == 0 || connection == nullptr)
        return {};

    using namespace juce::XWindowSystemUtilities;
    auto* display = toDisplay (connection);

    const auto stateAtom = Atoms::getIfExists (display, "_NET_WM_STATE");

    // If no client has interned _NET_WM_STATE, no window carries a state, so neither direction is
    // maximised.
    if (stateAtom == None)
        return {};

    const auto vertical = Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_VERT");
    const auto horizontal = Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_HORZ");
    const auto fullScreen = Atoms::getIfExists (display, "_NET_WM_STATE_FULLSCREEN");

    // The first 64 atoms of the window's state list are read.
    const GetXProperty property (display, windowHandle, stateAtom, 0, 64, false, XA_ATOM);

    if (! property.success || property.actualFormat != 32 || property.data == nullptr)
        return {};

    // Format 32 properties come as an array of longs whatever the size of a long.
    const auto* states = reinterpret_cast<const unsigned long*> (property.data);
    // An atom that was never interned is None and counts as absent, so it cannot match a None
    // entry in the list.
    const auto has = [&] (Atom atom)
    { return atom != None && std::find (states, states + property.numItems, atom) != states + property.numItems; };

    // A list holding only MAXIMIZED_VERT gives {false, true}; one holding FULLSCREEN gives {true,
    // true}.
    return { has (fullScreen) || has (horizontal), has (fullScreen) || has (vertical) };
}

bool WindowManagerState::isWaitingToBeShown (const juce::Component& window) const
{
    const auto windowHandle = windowOf (window);

    if (windowHandle == 0 || connection == nullptr)
        return false;

    auto* display = toDisplay (connection);
    XWindowAttributes attributes {};

    // A mapped window, viewable or not, is past waiting, and a failed attribute query also answers
    // false, so the caller does not ask again on its account.
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, windowHandle, &attributes) == 0 || attributes.map_state != IsUnmapped)
        return false;

    // Unmapped with a WM_STATE mark, as a minimised window is, means a window manager has already
    // taken the window on.
    return ! readWindowManagerMark (display, windowHandle).has_value();
}

bool WindowManagerState::isOnScreen (const juce::Component& window) const
{
    const auto windowHandle = windowOf (window);

    if (windowHandle == 0 || connection == nullptr)
        return false;

    XWindowAttributes attributes {};
    // IsUnviewable, mapped but under an unmapped ancestor, counts as off the screen.
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (toDisplay (connection), windowHandle, &attributes) != 0
           && attributes.map_state == IsViewable;
}

bool WindowManagerState::isMinimised (const juce::Component& window) const
{
    const auto windowHandle = windowOf (window);

    if (windowHandle == 0 || connection == nullptr)
        return false;

    // No mark compares unequal to IconicState, so a window not yet taken on is never minimised.
    return readWindowManagerMark (toDisplay (connection), windowHandle) == IconicState;
}

void WindowManagerState::askToShow (const juce::Component& window) const
{
    const auto windowHandle = windowOf (window);

    if (windowHandle == 0 || connection == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    // Xlib buffers requests; without the flush the map request would sit on this connection, which
    // no event loop drains.
    x11->xMapWindow (toDisplay (connection), windowHandle);
    x11->xFlush (toDisplay (connection));
}

void WindowManagerState::askToOpenMaximised (const juce::Component& window) const
{
    const auto windowHandle = windowOf (window);

    if (windowHandle == 0 || connection == nullptr)
        return;

    using namespace juce::XWindowSystemUtilities;
    auto* display = toDisplay (connection);
    // getCreating interns the atoms if needed, so the request can be written before any window
    // manager has interned them.
    const Atom states[] = { Atoms::getCreating (display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                            Atoms::getCreating (display, "_NET_WM_STATE_MAXIMIZED_HORZ") };

    auto* x11 = juce::X11Symbols::getInstance();
    // PropModeReplace writes a new list of exactly these two atoms in format 32, dropping any
    // state set on the window before.
    x11->xChangeProperty (display,
                          windowHandle,
                          Atoms::getCreating (display, "_NET_WM_STATE"),
                          XA_ATOM,
                          32,
                          PropModeReplace,
                          reinterpret_cast<const unsigned char*> (states),
                          2);
    x11->xFlush (display);
}

void WindowManagerState::watch (const juce::Component& window, std::function<void()> onDestroyed, std::function<void()> onUnmapped)
{
    auto* x11 = juce::X11Symbols::getInstance();

    // A later call reuses this connection and its descriptor callback; only the watched window and
    // the callbacks change.
    if (watchConnection == nullptr)
    {
        watchConnection = x11->xOpenDisplay (nullptr);

        // With no second connection nothing is watched and the callbacks are not stored.
        if (watchConnection == nullptr)
            return;

        // The event loop calls handlePendingEvents on the message thread whenever the socket has
        // data to read.
        juce::LinuxEventLoop::registerFdCallback (
            x11->xConnectionNumber (toDisplay (watchConnection)), [this] (int)
            { handlePendingEvents(); },
            POLLIN);
    }

    // Events still selected on an earlier watched window fail the match in handlePendingEvents and
    // are dropped.
    watchedWindow = windowOf (window);
    onWatchedWindowDestroyed = std::move (onDestroyed);
    onWatchedWindowUnmapped = std::move (onUnmapped);

    // Without a native window no input is selected, so the callbacks just stored never fire.
    if (watchedWindow != 0)
    {
        // StructureNotifyMask is what brings DestroyNotify and UnmapNotify for the window itself.
        x11->xSelectInput (toDisplay (watchConnection), watchedWindow, StructureNotifyMask);
        x11->xFlush (toDisplay (watchConnection));
    }
}

void WindowManagerState::handlePendingEvents()
{
    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = toDisplay (watchConnection);

    // Every queued event is drained, not just one, since data already read off the socket would
    // not make it readable again.
    while (x11->xPending (display) > 0)
    {
        XEvent event;
        x11->xNextEvent (display, &event);

        // The two tests are independent, so each matching event runs its own callback.
        if (event.type == DestroyNotify && event.xdestroywindow.window == watchedWindow && onWatchedWindowDestroyed != nullptr)
            onWatchedWindowDestroyed();

        if (event.type == UnmapNotify && event.xunmap.window == watchedWindow && onWatchedWindowUnmapped != nullptr)
            onWatchedWindowUnmapped();
    }
}
