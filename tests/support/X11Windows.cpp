/*
 * Finds a process's shown top-level window by its _NET_WM_PID property, and records the maximise
 * requests that programs send to the root window. findShownWindowOf opens a fresh connection for
 * each call; MaximiseRequests keeps one connection subscribed to the root's substructure events
 * and, on each hasSeenOneFrom, drains the queued events before matching the recorded windows
 * against the process.
 */
#include "support/X11Windows.h"

#include "support/X11Connection.h"

#include <X11/Xatom.h>

namespace
{
std::optional<long> processIdOf (const X11Connection& connection, ::Window window)
{
    const auto values = connection.readProperty (window, "_NET_WM_PID", XA_CARDINAL);
    // Uses the first item; a window without the property gives nullopt, which never equals a pid.
    return values.empty() ? std::nullopt : std::optional<long> (values.front());
}
} // namespace

namespace X11Windows
{
std::optional<juce::Rectangle<int>> findShownWindowOf (pid_t processId)
{
    const X11Connection connection;

    if (connection.get() == nullptr)
        return std::nullopt;

    // Only the root's direct children are searched, so a window that a window manager has
    // reparented into a frame is not found here.
    for (auto window : connection.getChildren (connection.getRoot()))
        if (processIdOf (connection, window) == (long) processId)
            if (const auto area = connection.getShownArea (window))
                return area;

    return std::nullopt;
}

MaximiseRequests::MaximiseRequests (const juce::String& displayName) : connection (std::make_unique<X11Connection> (displayName))
{
    auto* display = connection->get();

    if (display == nullptr)
        return;

    XSelectInput (display, connection->getRoot(), SubstructureNotifyMask);
    // XSync makes the selection take effect on the server before the constructor returns, so
    // requests sent after construction are not missed.
    XSync (display, False);
}

MaximiseRequests::~MaximiseRequests() = default;

bool MaximiseRequests::hasSeenOneFrom (pid_t processId)
{
    auto* display = connection->get();

    if (display == nullptr)
        return false;

    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);

        if (connection->isMaximiseRequest (event))
            maximisedWindows.add (event.xclient.window);
    }

    for (auto window : maximisedWindows)
        if (processIdOf (*connection, window) == (long) processId)
            return true;

    return false;
}
} // namespace X11Windows
