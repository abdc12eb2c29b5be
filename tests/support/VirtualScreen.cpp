/*
 * Starts an Xvfb server on a display number it picks itself, optionally starts openbox on it, and
 * keeps one X11Connection open so that tests can find windows by title, read their areas and
 * states, send window-manager requests, fake input through XTest and read pixels. A failed start
 * leaves displayName empty, with the reasons in startProblem. Nearly every method does nothing, or
 * returns an empty or 0 result, when there is no connection, which letGo and endServer both drop.
 * The destructor closes the connection before it stops the window manager and the server.
 */
#include "support/VirtualScreen.h"

#include "support/ChildProcesses.h"
#include "support/TestEnvironment.h"
#include "support/X11Connection.h"

// After JUCE's headers: X11's macros would clash with JUCE's names.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>

namespace
{
constexpr int startTimeoutMs = TestEnvironment::defaultTimeoutMs;

// The condition is checked before the deadline, so a condition that already holds passes even with
// a timeout of 0; after that it is polled every 10 ms.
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
        // XSync sends each event and waits until the server has handled it, so the 15 ms gap
        // starts only once the event has taken effect.
        XSync (display, False);
        juce::Thread::sleep (15);
    }
}

juce::String titleOf (::Display* display, ::Window window)
{
    XTextProperty name {};

    if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
        return {};

    // nitems gives the length, so the text does not need a terminating NUL; the buffer is freed
    // once it has been copied.
    const auto title = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems);
    XFree (name.value);
    return title;
}

/** The shown window with this title among the window and its descendants, or 0. */
::Window findShownWindow (const X11Connection& connection, ::Window window, const juce::String& title)
{
    // Depth-first: the window itself is checked before its children, and the first match in child
    // order wins.
    if (titleOf (connection.get(), window) == title && connection.getShownArea (window).has_value())
        return window;

    for (auto child : connection.getChildren (window))
        if (const auto found = findShownWindow (connection, child, title); found != 0)
            return found;

    return 0;
}
} // namespace

VirtualScreen::VirtualScreen (int width, int height, bool withWindowManager)
{
    if (! startServer (width, height))
        return;

    if (withWindowManager && ! startWindowManager())
    {
        // The server still runs but displayName is cleared, so the screen counts as not started;
        // the destructor stops the server.
        startProblem = "the window manager did not come up on " + displayName;
        displayName = {};
    }
}

VirtualScreen::~VirtualScreen()
{
    // Closed while the server is still there to answer.
    connection.reset();

    ChildProcesses::stop (windowManagerPid, 5000);
    ChildProcesses::stop (serverPid, 5000);
}

bool VirtualScreen::startServer (int width, int height)
{
    // A server that ends in its start, or that takes no connection, is a fault of the
    // machine that runs the tests, not of the program under test: another one takes its
    // place. Each failed try is told, should the last fail too.
    constexpr int tries = 3;

    // After each failure the server is stopped and its pid reset, so the next try starts a fresh
    // one; startProblem collects lines such as "try 1: …" for all three tries.
    for (int attempt = 1; attempt <= tries; ++attempt)
    {
        const auto problem = startServerOnce (width, height);

        if (problem.isEmpty())
            return true;

        startProblem << "try " << attempt << ": " << problem << "\n";
        ChildProcesses::stop (serverPid, 5000);
        serverPid = -1;
    }

    return false;
}

juce::String VirtualScreen::startServerOnce (int width, int height)
{
    // The server picks a free display number itself and writes it to its output.
    serverPid = ChildProcesses::start ({ "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", juce::String (width) + "x" + juce::String (height) + "x24" },
                                       serverOutput.getFile(),
                                       serverErrors.getFile());

    if (serverPid <= 0)
        return "Xvfb could not be started";

    const auto serverEnded = [this] (const juce::String& when)
    {
        // Called only once the server has stopped, so a zero timeout just collects its exit code;
        // the last 1500 characters of its error output tell why it ended.
        const auto exitCode = ChildProcesses::waitForExit (serverPid, 0);
        serverPid = -1;
        return "Xvfb ended " + when + " with code " + juce::String (exitCode) + "; its last words: "
               + serverErrors.getFile().loadFileAsString().getLastCharacters (1500).trim();
    };
    const auto serverRuns = [this]
    { return ! ChildProcesses::hasEnded (serverPid); };

    juce::String announced;

    if (! waitFor ([&]
                   {
                       announced = serverOutput.getFile().loadFileAsString();
                       return announced.containsChar ('\n') || ! serverRuns(); },
                   startTimeoutMs))
        return "Xvfb named no display in " + juce::String (startTimeoutMs / 1000) + " s";

    // The wait also ends when the server dies; without a complete line, no display number was
    // written.
    if (! announced.containsChar ('\n'))
        return serverEnded ("before it named its display");

    // An output of "5\n" names the display ":5".
    const auto name = ":" + announced.trim();
    std::unique_ptr<X11Connection> opened;

    if (! waitFor ([&]
                   {
                       // A new connection is tried at each 10 ms poll; a failed one is replaced by
                       // the next.
                       opened = std::make_unique<X11Connection> (name);
                       return opened->get() != nullptr || ! serverRuns(); },
                   startTimeoutMs))
        return "no connection to " + name + " could be made in " + juce::String (startTimeoutMs / 1000) + " s";

    if (opened->get() == nullptr)
        return serverEnded ("on " + name + " before a connection was made");

    connection = std::move (opened);
    displayName = name;

    // JUCE looks the names of the close request up once, when it starts, and only finds
    // them when another client has made them already, as a desktop always has.
    for (const auto* atomName : { "WM_PROTOCOLS", "WM_DELETE_WINDOW" })
        connection->getAtom (atomName);

    auto* display = connection->get();
    // The area is read from the server, so it matches the size that Xvfb was given.
    screenArea = { DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)) };
    return {};
}

bool VirtualScreen::startWindowManager()
{
    // A window manager announces itself on the root window once it manages the screen.
    return startWindowManagerNow()
           && waitFor ([this]
                       { return ! connection->readProperty (connection->getRoot(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); },
                       startTimeoutMs);
}

bool VirtualScreen::startWindowManagerNow()
{
    if (displayName.isEmpty() || windowManagerPid > 0)
        return false;

    // env sets DISPLAY only for openbox, not for this process.
    windowManagerPid = ChildProcesses::start ({ "env", "DISPLAY=" + displayName, "openbox", "--sm-disable" });
    return windowManagerPid > 0;
}

void VirtualScreen::stopWindowManager()
{
    ChildProcesses::stop (windowManagerPid, 5000);
    // Reset so that startWindowManagerNow can start another one.
    windowManagerPid = -1;

    // The next window manager must find the screen without the last one's announcement.
    if (connection != nullptr)
    {
        XDeleteProperty (connection->get(), connection->getRoot(), connection->getAtom ("_NET_SUPPORTING_WM_CHECK"));
        XSync (connection->get(), False);
    }
}

// The server keeps running; until the next connection, methods that need one do nothing, and
// findWindow opens its own connection.
void VirtualScreen::letGo() { connection.reset(); }

unsigned long VirtualScreen::findWindow (const juce::String& title)
{
    if (connection != nullptr)
        return findShownWindow (*connection, connection->getRoot(), title);

    if (displayName.isEmpty())
        return 0;

    // A connection for this one search, closed again when it returns.
    const X11Connection lookingOnce (displayName);
    return lookingOnce.get() != nullptr ? findShownWindow (lookingOnce, lookingOnce.getRoot(), title) : 0;
}

juce::Rectangle<int> VirtualScreen::getContentArea (unsigned long window)
{
    XWindowAttributes attributes;
    int x = 0, y = 0;
    ::Window child = 0;

    // The size comes from the window's attributes and the position from translating its origin
    // into root coordinates; any failed call gives an empty rectangle.
    if (connection == nullptr || XGetWindowAttributes (connection->get(), window, &attributes) == 0
        || ! XTranslateCoordinates (connection->get(), window, connection->getRoot(), 0, 0, &x, &y, &child))
        return {};

    return { x, y, attributes.width, attributes.height };
}

juce::Rectangle<int> VirtualScreen::getFrameArea (unsigned long window)
{
    const auto content = getContentArea (window);
    const auto extents = connection != nullptr ? connection->readProperty (window, "_NET_FRAME_EXTENTS", XA_CARDINAL) : std::vector<long>();

    if (extents.size() != 4)
        return content;

    // Left, right, top, bottom.
    return juce::BorderSize<int> ((int) extents[2], (int) extents[0], (int) extents[3], (int) extents[1]).addedTo (content);
}

bool VirtualScreen::isMaximised (unsigned long window)
{
    return connection != nullptr && connection->isMaximised (window);
}

bool VirtualScreen::hasState (unsigned long window, const char* state)
{
    return connection != nullptr && connection->hasState (window, state);
}

void VirtualScreen::requestMaximise (unsigned long window, bool horizontally)
{
    if (connection != nullptr)
        connection->requestMaximise (window, horizontally);
}

void VirtualScreen::minimise (unsigned long window)
{
    // IconicState in WM_CHANGE_STATE asks for the window to be iconified; the message is sent to
    // the root with these masks so that the window manager receives it.
    if (connection != nullptr)
        connection->sendMessage (window, "WM_CHANGE_STATE", { IconicState }, connection->getRoot(), SubstructureRedirectMask | SubstructureNotifyMask);
}

void VirtualScreen::activate (unsigned long window)
{
    // Source 2: a pager or task bar, which the window manager obeys at once.
    if (connection != nullptr)
        connection->sendMessage (window, "_NET_ACTIVE_WINDOW", { 2, CurrentTime, 0 }, connection->getRoot(), SubstructureRedirectMask | SubstructureNotifyMask);
}

std::optional<juce::String> VirtualScreen::readText (unsigned long window, const char* name, const char* type)
{
    // The type is given by name and turned into an atom for the request.
    return connection != nullptr ? connection->readText (window, name, connection->getAtom (type)) : std::nullopt;
}

void VirtualScreen::requestRestore (unsigned long window)
{
    if (connection != nullptr)
        connection->requestRestore (window);
}

std::optional<juce::Point<int>> VirtualScreen::getMinimumSize (unsigned long window)
{
    return connection != nullptr ? connection->getMinimumSize (window) : std::nullopt;
}

void VirtualScreen::destroyWindow (unsigned long window)
{
    if (connection != nullptr && window != 0)
    {
        // XFlush sends the request without waiting for the server to handle it, whereas
        // killClientOf waits with XSync.
        XDestroyWindow (connection->get(), window);
        XFlush (connection->get());
    }
}

void VirtualScreen::killClientOf (unsigned long window)
{
    if (connection != nullptr && window != 0)
    {
        // XKillClient closes the connection of the client that made the window, and every window
        // of that client goes with it.
        XKillClient (connection->get(), window);
        XSync (connection->get(), False);
    }
}

void VirtualScreen::endServer()
{
    // Its display number is free once it has ended, and the next test's server takes it: a
    // look there would find another test's windows, and a connection that comes and goes
    // restarts that server under its own first client.
    displayName = {};
    // displayName is cleared first, so findWindow can no longer open a connection to the freed
    // number.
    connection.reset();
    ChildProcesses::stop (windowManagerPid, 5000);
    ChildProcesses::stop (serverPid, 5000);
    windowManagerPid = -1;
    serverPid = -1;
}

void VirtualScreen::moveMouseTo (unsigned long window, juce::Point<int> contentPoint)
{
    // Does not check the connection itself; only ctrlWheel and clickTimes call it, after their own
    // checks, and inside sendInput.
    auto* display = connection->get();
    const auto onScreen = getContentArea (window).getPosition() + contentPoint;
    XTestFakeMotionEvent (display, DefaultScreen (display), onScreen.x, onScreen.y, CurrentTime);
}

void VirtualScreen::hover (unsigned long window, juce::Point<int> contentPoint)
{
    if (connection != nullptr)
        movePointerTo (getContentArea (window).getPosition() + contentPoint);
}

void VirtualScreen::movePointerTo (juce::Point<int> screenPoint)
{
    if (connection == nullptr)
        return;

    auto* display = connection->get();
    sendInput (display, { [&]
                          { XTestFakeMotionEvent (display, DefaultScreen (display), screenPoint.x, screenPoint.y, CurrentTime); } });
}

std::vector<juce::uint32> VirtualScreen::grab (juce::Rectangle<int> area)
{
    std::vector<juce::uint32> colours;

    // An empty vector stands for every failure: no connection, an empty area, no image, or pixels
    // that are not 32 bits wide.
    if (connection == nullptr || area.isEmpty())
        return colours;

    auto* image = XGetImage (connection->get(), connection->getRoot(), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return colours;

    if (image->bits_per_pixel != 32)
    {
        XDestroyImage (image);
        return colours;
    }

    colours.reserve ((size_t) area.getWidth() * (size_t) area.getHeight());

    // The screen is 24 bits deep in 32-bit pixels of the machine's byte order.
    for (int y = 0; y < area.getHeight(); ++y)
    {
        // Rows may be padded, so each row starts bytes_per_line bytes after the last; the mask
        // keeps the low 24 bits of each pixel.
        const auto* row = reinterpret_cast<const juce::uint32*> (image->data + (ptrdiff_t) y * image->bytes_per_line);
        for (int x = 0; x < area.getWidth(); ++x)
            colours.push_back (row[x] & 0xffffffu);
    }

    XDestroyImage (image);
    return colours;
}

void VirtualScreen::ctrlWheel (unsigned long window, juce::Point<int> contentPoint, bool up)
{
    if (connection == nullptr)
        return;

    auto* x = connection->get();
    const auto control = XKeysymToKeycode (x, XK_Control_L);
    // X reports wheel turns as presses of buttons 4 (up) and 5 (down).
    const auto wheelButton = up ? 4u : 5u;

    // Control is pressed before the wheel turn and released after it, so the program sees the turn
    // with Control held.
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

void VirtualScreen::click (unsigned long window, juce::Point<int> contentPoint)
{
    clickTimes (window, contentPoint, 1);
}

void VirtualScreen::doubleClick (unsigned long window, juce::Point<int> contentPoint)
{
    clickTimes (window, contentPoint, 2);
}

void VirtualScreen::clickTimes (unsigned long window, juce::Point<int> contentPoint, int times)
{
    if (connection == nullptr)
        return;

    auto* x = connection->get();
    const auto press = [x]
    { XTestFakeButtonEvent (x, 1, True, CurrentTime); };
    const auto release = [x]
    { XTestFakeButtonEvent (x, 1, False, CurrentTime); };

    sendInput (x, { [&]
                    { moveMouseTo (window, contentPoint); } });

    // Each click sends a press and a release 15 ms apart, so two clicks reach the program as a
    // double click.
    for (int i = 0; i < times; ++i)
        sendInput (x, { press, release });
}

void VirtualScreen::askToClose (unsigned long window)
{
    // Sent straight to the window with no event mask, so it reaches the program itself and works
    // without a window manager.
    if (connection != nullptr)
        connection->sendMessage (window, "WM_PROTOCOLS", { (long) connection->getAtom ("WM_DELETE_WINDOW"), CurrentTime }, window, NoEventMask);
}

unsigned long VirtualScreen::findListedWindow (const juce::String& title)
{
    if (connection == nullptr)
        return 0;

    // _NET_CLIENT_LIST is kept by the window manager and lists the windows it manages; unlike
    // findWindow, this does not require the window to be shown.
    for (auto window : connection->readProperty (connection->getRoot(), "_NET_CLIENT_LIST", XA_WINDOW))
        if (titleOf (connection->get(), (::Window) window) == title)
            return (unsigned long) window;

    return 0;
}

void VirtualScreen::closeThroughWindowManager (unsigned long window)
{
    // Source 2: a pager or task bar, which the window manager obeys at once.
    if (connection != nullptr)
        connection->sendMessage (window, "_NET_CLOSE_WINDOW", { CurrentTime, 2 }, connection->getRoot(), SubstructureRedirectMask | SubstructureNotifyMask);
}
