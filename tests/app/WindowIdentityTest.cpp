#include "StoredWindowState.h"
#include "support/AppProcess.h"
#include "support/TestEnvironment.h"
#include "support/VirtualScreen.h"
#include "support/X11Connection.h"

// After JUCE's headers: X11's macros would clash with JUCE's names.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
/** Every top-level window made on a display while this watches it, with its name and the
    sizes it had each time it was shown, as a script, a task bar or a window rule sees them.
    It sees the windows from their making, so that none is missed however short its life. */
class TopLevelWindowWatch final
{
public:
    struct Window
    {
        juce::String name;
        juce::Point<int> size;
        bool isShown = false;
        std::vector<juce::Point<int>> shownSizes;
    };

    explicit TopLevelWindowWatch (const juce::String& displayName) : connection (displayName)
    {
        if (connection.get() != nullptr)
        {
            XSelectInput (connection.get(), connection.getRoot(), SubstructureNotifyMask);
            XSync (connection.get(), False);
        }
    }

    bool isWatching() const { return connection.get() != nullptr; }

    /** Takes in what has happened on the display since the last call. */
    void update()
    {
        auto* display = connection.get();

        while (display != nullptr && XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == CreateNotify && event.xcreatewindow.parent == connection.getRoot())
            {
                const auto id = event.xcreatewindow.window;
                XSelectInput (display, id, PropertyChangeMask | StructureNotifyMask);
                windows[id].size = { event.xcreatewindow.width, event.xcreatewindow.height };
                readName (id);
            }
            else if (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NAME && windows.count (event.xproperty.window) != 0)
            {
                readName (event.xproperty.window);
            }
            // A window's own events, and their copies to the root while it is a child of the
            // root: its own may come only after it was shown, and the root's stop once a window
            // manager frames it. A copy reports the same change again.
            else if (event.type == ConfigureNotify && windows.count (event.xconfigure.window) != 0)
            {
                windows[event.xconfigure.window].size = { event.xconfigure.width, event.xconfigure.height };
            }
            else if (event.type == MapNotify && windows.count (event.xmap.window) != 0 && ! windows[event.xmap.window].isShown)
            {
                auto& window = windows[event.xmap.window];
                window.isShown = true;
                window.shownSizes.push_back (window.size);
            }
            else if (event.type == UnmapNotify && windows.count (event.xunmap.window) != 0)
            {
                windows[event.xunmap.window].isShown = false;
            }
        }
    }

    /** The windows that carried this name at some time. */
    std::vector<Window> named (const juce::String& name) const
    {
        std::vector<Window> found;

        for (const auto& [id, window] : windows)
            if (window.name == name)
                found.push_back (window);

        return found;
    }

private:
    void readName (::Window id)
    {
        XTextProperty name {};

        if (XGetWMName (connection.get(), id, &name) == 0 || name.value == nullptr)
            return;

        windows[id].name = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems);
        XFree (name.value);
    }

    X11Connection connection;
    std::map<::Window, Window> windows;
};

juce::String describe (const std::vector<TopLevelWindowWatch::Window>& windows)
{
    juce::StringArray lines;

    for (const auto& window : windows)
    {
        juce::StringArray sizes;

        for (const auto& size : window.shownSizes)
            sizes.add (juce::String (size.x) + "x" + juce::String (size.y));

        lines.add ("made at " + juce::String (window.size.x) + "x" + juce::String (window.size.y) + ", shown at "
                   + (sizes.isEmpty() ? juce::String ("no size") : sizes.joinIntoString (", ")));
    }

    return lines.joinIntoString ("; ");
}

class WindowIdentity : public testing::TestWithParam<bool>
{
protected:
    juce::File home { TestEnvironment::getHome().getChildFile ("window-identity") };
    AppProcess app { home };
};
} // namespace

// Scripts, task bars and window rules find the program's window by its name: there is one
// window of that name for the program's whole life, and it shows only at the stored size.
TEST_P (WindowIdentity, OneWindowOfTheProgramsNameShownOnlyAtItsStoredSize)
{
    const auto withWindowManager = GetParam();
    VirtualScreen screen (1280, 1024, withWindowManager);
    ASSERT_TRUE (screen.getDisplayName().isNotEmpty()) << "no X server: " << screen.getStartProblem();
    StoredWindowState::store (app.getSettingsFile(), R"(<Application WindowWidth="1000" WindowHeight="700" WindowFullScreen="0" DesktopScaleFactor="1.0"/>)");

    TopLevelWindowWatch watch (screen.getDisplayName());
    ASSERT_TRUE (watch.isWatching());
    ASSERT_TRUE (app.start ({ "env", "DISPLAY=" + screen.getDisplayName() }));

    // The program's first seconds: until its devices are open and its window shows, framed
    // where there is a window manager, at the stored size.
    const auto window = [&]
    { return screen.findWindow ("Tamberlo"); };
    ASSERT_TRUE (TestEnvironment::waitUntil (
        "the window shown at its stored size with the devices open", [&]
        {
            watch.update();
            const auto content = screen.getContentArea (window());
            const auto framed = ! withWindowManager || screen.getFrameArea (window()) != content;
            return framed && content.getWidth() == 1000 && content.getHeight() == 700 && app.getDebugLog().loadFileAsString().contains ("RTL: Audio Device about to start"); },
        StoredWindowState::windowTimeoutMs))
        << describe (watch.named ("Tamberlo"));

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (StoredWindowState::windowTimeoutMs), 0) << app.getOutput();
    watch.update();

    const auto named = watch.named ("Tamberlo");
    ASSERT_EQ (named.size(), 1u) << describe (named);
    ASSERT_FALSE (named.front().shownSizes.empty());

    for (const auto& size : named.front().shownSizes)
        EXPECT_EQ (size, juce::Point<int> (1000, 700)) << describe (named);
}

INSTANTIATE_TEST_SUITE_P (Screens,
                          WindowIdentity,
                          testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& screenInfo)
                          { return screenInfo.param ? "WithWindowManager" : "Bare"; });
