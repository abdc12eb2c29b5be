#include "support/VirtualScreen.h"

#include "support/ChildProcesses.h"

// After JUCE's headers: X11's macros would clash with JUCE's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>

namespace
{
constexpr int startTimeoutMs = 20000;

::Display* toX (void* display) { return static_cast<::Display*> (display); }

bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (10);
    }

    return true;
}

/** Input events a moment apart, as a hand gives them: events that arrive at the same
    instant are not all taken as separate by a toolkit. */
void sendInput (::Display* display, std::initializer_list<std::function<void()>> events)
{
    for (const auto& event : events)
    {
        event();
        XSync (display, False);
        juce::Thread::sleep (15);
    }
}

/** A window property of 32-bit items, read as longs as Xlib hands them over. */
std::vector<long> readProperty (::Display* display, ::Window window, const char* name, Atom type)
{
    std::vector<long> values;
    const auto property = XInternAtom (display, name, False);
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, bytesLeft = 0;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (display, window, property, 0, 64, False, type, &actualType, &actualFormat, &count, &bytesLeft, &data) == Success
        && data != nullptr)
    {
        if (actualFormat == 32)
            values.assign (reinterpret_cast<long*> (data), reinterpret_cast<long*> (data) + count);

        XFree (data);
    }

    return values;
}

juce::String titleOf (::Display* display, ::Window window)
{
    XTextProperty name {};

    if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
        return {};

    const auto title = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems);
    XFree (name.value);
    return title;
}

/** A window that goes while the test looks at it is no reason to end the test program,
    which is what Xlib's own error handler does. */
int ignoreError (::Display*, XErrorEvent*) { return 0; }

/** The shown window with this title among the window and its descendants, or 0. */
::Window findShownWindow (::Display* display, ::Window window, const juce::String& title)
{
    XWindowAttributes attributes;

    if (titleOf (display, window) == title && XGetWindowAttributes (display, window, &attributes) != 0
        && attributes.map_state == IsViewable)
        return window;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    ::Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findShownWindow (display, children[i], title);

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

VirtualScreen::VirtualScreen (int width, int height, bool withWindowManager)
{
    XSetErrorHandler (ignoreError);

    if (startServer (width, height) && withWindowManager && ! startWindowManager())
        displayName = {};
}

VirtualScreen::~VirtualScreen()
{
    if (display != nullptr)
        XCloseDisplay (toX (display));

    ChildProcesses::stop (windowManagerPid, 5000);
    ChildProcesses::stop (serverPid, 5000);
}

bool VirtualScreen::startServer (int width, int height)
{
    // The server picks a free display number itself and writes it to its output.
    serverPid = ChildProcesses::start ({ "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", juce::String (width) + "x" + juce::String (height) + "x24" },
                                       serverOutput.getFile());

    if (serverPid <= 0 || ! waitFor ([this]
                                     { return serverOutput.getFile().loadFileAsString().containsChar ('\n'); },
                                     startTimeoutMs))
        return false;

    const auto name = ":" + serverOutput.getFile().loadFileAsString().trim();
    display = XOpenDisplay (name.toRawUTF8());

    if (display == nullptr)
        return false;

    displayName = name;
    screenArea = { DisplayWidth (toX (display), DefaultScreen (toX (display))), DisplayHeight (toX (display), DefaultScreen (toX (display))) };
    return true;
}

bool VirtualScreen::startWindowManager()
{
    windowManagerPid = ChildProcesses::start ({ "env", "DISPLAY=" + displayName, "openbox", "--sm-disable" });

    // A window manager announces itself on the root window once it manages the screen.
    return windowManagerPid > 0
           && waitFor ([this]
                       { return ! readProperty (toX (display), DefaultRootWindow (toX (display)), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); },
                       startTimeoutMs);
}

unsigned long VirtualScreen::findWindow (const juce::String& title)
{
    return display != nullptr ? findShownWindow (toX (display), DefaultRootWindow (toX (display)), title) : 0;
}

juce::Rectangle<int> VirtualScreen::getContentArea (unsigned long window)
{
    XWindowAttributes attributes;
    int x = 0, y = 0;
    ::Window child = 0;

    if (display == nullptr || XGetWindowAttributes (toX (display), window, &attributes) == 0
        || ! XTranslateCoordinates (toX (display), window, DefaultRootWindow (toX (display)), 0, 0, &x, &y, &child))
        return {};

    return { x, y, attributes.width, attributes.height };
}

juce::Rectangle<int> VirtualScreen::getFrameArea (unsigned long window)
{
    const auto content = getContentArea (window);
    const auto extents = display != nullptr ? readProperty (toX (display), window, "_NET_FRAME_EXTENTS", XA_CARDINAL) : std::vector<long>();

    if (extents.size() != 4)
        return content;

    // Left, right, top, bottom.
    return juce::BorderSize<int> ((int) extents[2], (int) extents[0], (int) extents[3], (int) extents[1]).addedTo (content);
}

bool VirtualScreen::isMaximised (unsigned long window)
{
    if (display == nullptr)
        return false;

    const auto states = readProperty (toX (display), window, "_NET_WM_STATE", XA_ATOM);
    const auto has = [&states] (Atom atom)
    { return std::find (states.begin(), states.end(), (long) atom) != states.end(); };

    return has (XInternAtom (toX (display), "_NET_WM_STATE_MAXIMIZED_VERT", False))
           && has (XInternAtom (toX (display), "_NET_WM_STATE_MAXIMIZED_HORZ", False));
}

void VirtualScreen::requestMaximise (unsigned long window)
{
    if (display == nullptr)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (toX (display), "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = (long) XInternAtom (toX (display), "_NET_WM_STATE_MAXIMIZED_VERT", False);
    event.xclient.data.l[2] = (long) XInternAtom (toX (display), "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    event.xclient.data.l[3] = 1; // from an application

    XSendEvent (toX (display), DefaultRootWindow (toX (display)), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush (toX (display));
}

void VirtualScreen::moveMouseTo (unsigned long window, juce::Point<int> contentPoint)
{
    const auto onScreen = getContentArea (window).getPosition() + contentPoint;
    XTestFakeMotionEvent (toX (display), DefaultScreen (toX (display)), onScreen.x, onScreen.y, CurrentTime);
}

void VirtualScreen::ctrlWheel (unsigned long window, juce::Point<int> contentPoint, bool up)
{
    if (display == nullptr)
        return;

    const auto control = XKeysymToKeycode (toX (display), XK_Control_L);
    const auto wheelButton = up ? 4u : 5u;

    auto* x = toX (display);
    sendInput (x, { [&]
                    { moveMouseTo (window, contentPoint); },
                    [&]
                    { XTestFakeKeyEvent (x, control, True, CurrentTime); },
                    [&]
                    { XTestFakeButtonEvent (x, wheelButton, True, CurrentTime); },
                    [&]
                    { XTestFakeButtonEvent (x, wheelButton, False, CurrentTime); },
                    [&]
                    { XTestFakeKeyEvent (x, control, False, CurrentTime); } });
}

void VirtualScreen::doubleClick (unsigned long window, juce::Point<int> contentPoint)
{
    if (display == nullptr)
        return;

    auto* x = toX (display);
    const auto press = [x]
    { XTestFakeButtonEvent (x, 1, True, CurrentTime); };
    const auto release = [x]
    { XTestFakeButtonEvent (x, 1, False, CurrentTime); };

    sendInput (x, { [&]
                    { moveMouseTo (window, contentPoint); },
                    press,
                    release,
                    press,
                    release });
}

void VirtualScreen::nudge (unsigned long window)
{
    if (display == nullptr || window == 0)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (toX (display), "TAMBERLO_TEST_NUDGE", False);
    event.xclient.format = 32;

    XSendEvent (toX (display), window, False, NoEventMask, &event);
    XFlush (toX (display));
}
