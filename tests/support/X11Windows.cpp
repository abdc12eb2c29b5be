#include "support/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
/** A connection of its own, so JUCE's connection and its state are left alone. */
class DisplayConnection final
{
public:
    DisplayConnection() : display (XOpenDisplay (nullptr)) {}
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Display* get() const noexcept { return display; }

private:
    ::Display* display;

    JUCE_DECLARE_NON_COPYABLE (DisplayConnection)
};

/** While it exists, X errors are ignored: a window of another program may go at any moment,
    and Xlib's default handler would end this process. */
class IgnoredErrors final
{
public:
    explicit IgnoredErrors (::Display* connection) : display (connection), previous (XSetErrorHandler (&ignore)) {}

    ~IgnoredErrors()
    {
        if (display != nullptr)
            XSync (display, False);

        XSetErrorHandler (previous);
    }

private:
    static int ignore (::Display*, XErrorEvent*) { return 0; }

    ::Display* display;
    XErrorHandler previous;

    JUCE_DECLARE_NON_COPYABLE (IgnoredErrors)
};

std::optional<long> processIdOf (::Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long numItems = 0, bytesAfter = 0;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &numItems, &bytesAfter, &data) != Success)
        return std::nullopt;

    std::optional<long> pid;
    if (data != nullptr && type == XA_CARDINAL && format == 32 && numItems == 1)
        pid = *reinterpret_cast<long*> (data);

    if (data != nullptr)
        XFree (data);

    return pid;
}
} // namespace

namespace X11Windows
{
std::optional<juce::Rectangle<int>> findShownWindowOf (pid_t processId)
{
    const DisplayConnection display;

    if (display.get() == nullptr)
        return std::nullopt;

    const IgnoredErrors ignoredErrors (display.get());

    const auto pidAtom = XInternAtom (display.get(), "_NET_WM_PID", True);

    if (pidAtom == None)
        return std::nullopt;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;

    if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &root, &parent, &children, &numChildren) == 0)
        return std::nullopt;

    std::optional<juce::Rectangle<int>> found;

    for (unsigned int i = 0; i < numChildren && ! found.has_value(); ++i)
    {
        XWindowAttributes attributes;

        if (processIdOf (display.get(), children[i], pidAtom) == (long) processId
            && XGetWindowAttributes (display.get(), children[i], &attributes) != 0
            && attributes.map_state == IsViewable)
            found = juce::Rectangle<int> (attributes.x, attributes.y, attributes.width, attributes.height);
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

struct MaximiseRequests::Connection
{
    DisplayConnection display;
    Atom stateAtom = None, maximisedAtom = None, pidAtom = None;
};

MaximiseRequests::MaximiseRequests() : connection (std::make_unique<Connection>())
{
    auto* display = connection->display.get();

    if (display == nullptr)
        return;

    const IgnoredErrors ignoredErrors (display);

    // Made now if no program has used them yet, so that a request can name them.
    connection->stateAtom = XInternAtom (display, "_NET_WM_STATE", False);
    connection->maximisedAtom = XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    connection->pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    XSync (display, False);
}

MaximiseRequests::~MaximiseRequests() = default;

bool MaximiseRequests::hasSeenOneFrom (pid_t processId)
{
    auto* display = connection->display.get();

    if (display == nullptr)
        return false;

    const IgnoredErrors ignoredErrors (display);

    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);

        if (event.type == ClientMessage && event.xclient.message_type == connection->stateAtom && event.xclient.data.l[0] == 1
            && ((Atom) event.xclient.data.l[1] == connection->maximisedAtom || (Atom) event.xclient.data.l[2] == connection->maximisedAtom))
            maximisedWindows.add (event.xclient.window);
    }

    for (auto window : maximisedWindows)
        if (processIdOf (display, window, connection->pidAtom) == (long) processId)
            return true;

    return false;
}
} // namespace X11Windows
