/*
 * Wraps a separate Xlib connection with helpers that read window properties, geometry and size
 * hints and send client messages, and builds the _NET_WM_STATE maximise and restore requests on
 * top of them. Property reads go through readItems, which hands data over only on an exact type
 * and format match and frees Xlib's buffer. The constructor's error handler is process-wide and
 * swallows every X error, so a request about a vanished window comes back as zero or an empty
 * result instead of ending the program. Apart from the constructor and destructor, the methods use
 * display without checking it, so they are for a connection whose get() is not null.
 */
#include "support/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace
{
// The first and last fields of a request to change a window's _NET_WM_STATE.
constexpr long removeState = 0;
constexpr long addState = 1;
// Source indication 1 marks the request as coming from a normal application, as opposed to a pager
// or task bar, which EWMH numbers 2.
constexpr long fromAnApplication = 1;

// Installing any handler replaces Xlib's default one, which ends the program; Xlib ignores the
// return value.
int ignoreError (::Display*, XErrorEvent*) { return 0; }

/** Hands the property's items to the function when it has the type and format asked for
    (format 32 items come as longs whatever the size of a long). */
template <typename Use>
void readItems (::Display* display, ::Window window, Atom property, Atom type, long maxLongs, int format, Use&& use)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, bytesLeft = 0;
    unsigned char* data = nullptr;

    // Reads at most maxLongs 32-bit units from offset 0 without deleting the property; bytesLeft
    // is not used, so a longer property is cut short.
    if (XGetWindowProperty (display, window, property, 0, maxLongs, False, type, &actualType, &actualFormat, &count, &bytesLeft, &data) == Success
        && data != nullptr)
    {
        // The callback runs only on an exact match of type and format, while whatever buffer Xlib
        // returned is freed either way.
        if (actualType == type && actualFormat == format)
            use (data, count);

        XFree (data);
    }
}
} // namespace

X11Connection::X11Connection (const juce::String& displayName)
{
    // The handler is the whole program's, not the connection's, so it stays.
    XSetErrorHandler (ignoreError);
    // An empty name passes null, which makes Xlib use the DISPLAY environment variable.
    display = XOpenDisplay (displayName.isEmpty() ? nullptr : displayName.toRawUTF8());

    // The server may end while this connection is open (a test ends it, or another test's
    // server that took over a display number ends): its requests then fail, where Xlib
    // would end the whole test program.
    if (display != nullptr)
        XSetIOErrorExitHandler (
            display, [] (::Display*, void*) {}, nullptr);
}

X11Connection::~X11Connection()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

::Window X11Connection::getRoot() const { return DefaultRootWindow (display); }

// With only_if_exists False the server creates the atom when it is missing, so a new name never
// yields None.
Atom X11Connection::getAtom (const char* name) const { return XInternAtom (display, name, False); }

std::vector<long> X11Connection::readProperty (::Window window, const char* name, Atom type) const
{
    std::vector<long> values;
    // Format 32 items arrive as one long each (8 bytes on LP64), so the buffer is read as longs;
    // at most 64 items come back.
    readItems (display, window, getAtom (name), type, 64, 32, [&values] (const unsigned char* data, unsigned long count)
               { values.assign (reinterpret_cast<const long*> (data), reinterpret_cast<const long*> (data) + count); });
    return values;
}

std::optional<juce::String> X11Connection::readText (::Window window, const char* name, Atom type) const
{
    std::optional<juce::String> text;
    // For format 8 the count is a byte count; up to 1024 longs, that is 4096 bytes, are read, and
    // longer text stops there.
    readItems (display, window, getAtom (name), type, 1024, 8, [&text] (const unsigned char* data, unsigned long count)
               { text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count); });
    return text;
}

std::vector<::Window> X11Connection::getChildren (::Window window) const
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    // XQueryTree returns 0 when the request fails, for example for a window that is gone; the
    // silent error handler lets that end here as an empty list.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return {};

    // Copied out before XFree, since the array belongs to Xlib.
    std::vector<::Window> found (children, children + count);

    if (children != nullptr)
        XFree (children);

    return found;
}

std::optional<juce::Rectangle<int>> X11Connection::getShownArea (::Window window) const
{
    XWindowAttributes attributes;

    // IsViewable needs the window and every ancestor mapped, so a mapped window inside an unmapped
    // parent gives no area, as does a failed query for a destroyed window.
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;

    // x and y are relative to the parent, so for a window that a window manager has reparented
    // they are offsets inside the frame, not screen positions.
    return juce::Rectangle<int> (attributes.x, attributes.y, attributes.width, attributes.height);
}

void X11Connection::sendMessage (::Window window, const char* type, std::initializer_list<long> data, ::Window destination, long eventMask) const
{
    // Zero-initialised so the data slots the list does not fill are sent as 0.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = getAtom (type);
    event.xclient.format = 32;
    // data.l holds five longs, so the list may carry at most five values.
    std::copy (data.begin(), data.end(), event.xclient.data.l);

    // With propagate False the event goes only to clients that selected eventMask on the
    // destination, or, with an empty mask, to the client that created the destination.
    XSendEvent (display, destination, False, eventMask, &event);
    // Flushed so the message leaves at once rather than waiting in the output buffer for a later
    // request.
    XFlush (display);
}

//==============================================================================
bool X11Connection::isMaximised (::Window window) const
{
    // Both states are needed; a window maximised only vertically, as requestMaximise with
    // horizontally false asks, is not maximised here.
    return hasState (window, "_NET_WM_STATE_MAXIMIZED_VERT") && hasState (window, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool X11Connection::hasState (::Window window, const char* state) const
{
    const auto states = readProperty (window, "_NET_WM_STATE", XA_ATOM);
    // The atom is compared as a long because readProperty hands format-32 items over as longs; a
    // window without _NET_WM_STATE gives an empty list and so false.
    return std::find (states.begin(), states.end(), (long) getAtom (state)) != states.end();
}

void X11Connection::requestMaximise (::Window window, bool horizontally) const { requestMaximisedState (window, addState, horizontally); }

void X11Connection::requestRestore (::Window window) const { requestMaximisedState (window, removeState, true); }

void X11Connection::requestMaximisedState (::Window window, long action, bool horizontally) const
{
    // EWMH layout: action, first state, second state or 0 for none, then the source indication; it
    // goes to the root with the substructure masks, which is where a window manager selects for
    // such requests.
    sendMessage (window,
                 "_NET_WM_STATE",
                 { action, (long) getAtom ("_NET_WM_STATE_MAXIMIZED_VERT"), horizontally ? (long) getAtom ("_NET_WM_STATE_MAXIMIZED_HORZ") : 0L, fromAnApplication },
                 getRoot(),
                 SubstructureRedirectMask | SubstructureNotifyMask);
}

std::optional<juce::Point<int>> X11Connection::getMinimumSize (::Window window) const
{
    XSizeHints hints {};
    long supplied = 0;

    // XGetWMNormalHints returns 0 when the window has no WM_NORMAL_HINTS; hints set without
    // PMinSize also give no answer.
    if (XGetWMNormalHints (display, window, &hints, &supplied) == 0 || (hints.flags & PMinSize) == 0)
        return std::nullopt;

    return juce::Point<int> (hints.min_width, hints.min_height);
}

bool X11Connection::isMaximiseRequest (const XEvent& event) const
{
    // Only _NET_WM_STATE messages that add states count; removals (0) and EWMH toggles (2) are
    // ignored.
    if (event.type != ClientMessage || event.xclient.message_type != getAtom ("_NET_WM_STATE") || event.xclient.data.l[0] != addState)
        return false;

    const auto vertical = getAtom ("_NET_WM_STATE_MAXIMIZED_VERT");
    // The vertical state may sit in either slot, so requestMaximise (w, false), which sends {1,
    // VERT, 0, 1}, is recognised, while a request for the horizontal state alone is not.
    return (Atom) event.xclient.data.l[1] == vertical || (Atom) event.xclient.data.l[2] == vertical;
}
