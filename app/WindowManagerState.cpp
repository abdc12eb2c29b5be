// JUCE declares its X11 helpers only for files that ask for them; this is the one file
// that reads a window's X11 state, so the X11 names stay out of every other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/WindowManagerState.h"

namespace
{
::Display* toDisplay (void* connection) { return static_cast<::Display*> (connection); }
} // namespace

WindowManagerState::WindowManagerState()
{
    // Without a display there is no window manager to ask, and the connection stays empty.
    connection = juce::X11Symbols::getInstance()->xOpenDisplay (nullptr);
}

WindowManagerState::~WindowManagerState()
{
    if (connection != nullptr)
        juce::X11Symbols::getInstance()->xCloseDisplay (toDisplay (connection));
}

bool WindowManagerState::isMaximised (const juce::Component& window) const
{
    auto* peer = window.getPeer();

    if (peer == nullptr || connection == nullptr)
        return false;

    using namespace juce::XWindowSystemUtilities;
    auto* display = toDisplay (connection);
    const auto windowHandle = (::Window) peer->getNativeHandle();

    const auto stateAtom = Atoms::getIfExists (display, "_NET_WM_STATE");

    if (stateAtom == None)
        return false;

    const auto vertical = Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_VERT");
    const auto horizontal = Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_HORZ");
    const auto fullScreen = Atoms::getIfExists (display, "_NET_WM_STATE_FULLSCREEN");

    const GetXProperty property (display, windowHandle, stateAtom, 0, 64, false, XA_ATOM);

    if (! property.success || property.actualFormat != 32 || property.data == nullptr)
        return false;

    // Format 32 properties come as an array of longs whatever the size of a long.
    const auto* states = reinterpret_cast<const unsigned long*> (property.data);
    const auto has = [&] (Atom atom)
    { return atom != None && std::find (states, states + property.numItems, atom) != states + property.numItems; };

    return has (fullScreen) || (has (vertical) && has (horizontal));
}

void WindowManagerState::askToOpenMaximised (const juce::Component& window) const
{
    auto* peer = window.getPeer();

    if (peer == nullptr || connection == nullptr)
        return;

    using namespace juce::XWindowSystemUtilities;
    auto* display = toDisplay (connection);
    const Atom states[] = { Atoms::getCreating (display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                            Atoms::getCreating (display, "_NET_WM_STATE_MAXIMIZED_HORZ") };

    auto* x11 = juce::X11Symbols::getInstance();
    x11->xChangeProperty (display,
                          (::Window) peer->getNativeHandle(),
                          Atoms::getCreating (display, "_NET_WM_STATE"),
                          XA_ATOM,
                          32,
                          PropModeReplace,
                          reinterpret_cast<const unsigned char*> (states),
                          2);
    x11->xFlush (display);
}
