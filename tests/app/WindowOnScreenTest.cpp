#include "StoredWindowState.h"
#include "support/AppProcess.h"
#include "support/TestEnvironment.h"
#include "support/VirtualScreen.h"
#include "support/X11Windows.h"
#include "ui/theme/RtlLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using StoredWindowState::headerPoint;
using StoredWindowState::windowTimeoutMs;
const auto loadWindowState = StoredWindowState::load;
const auto storeWindowState = StoredWindowState::store;

/** The program on its own screen, with a HOME of its own. */
class WindowOnScreen : public testing::Test
{
protected:
    void start()
    {
        ASSERT_TRUE (screen->getDisplayName().isNotEmpty()) << "no X server: " << screen->getStartProblem();
        ASSERT_TRUE (app.start ({ "env", "DISPLAY=" + screen->getDisplayName() }));
        ASSERT_TRUE (waitUntil ([this]
                                { return window() != 0; }))
            << "no window \"Tamberlo\" came up\n"
            << app.getOutput();
    }

    unsigned long window() { return screen->findWindow ("Tamberlo"); }
    juce::Rectangle<int> content() { return screen->getContentArea (window()); }
    juce::Rectangle<int> frame() { return screen->getFrameArea (window()); }
    bool isMaximised() { return screen->isMaximised (window()); }
    std::optional<juce::Point<int>> minimumSize() { return screen->getMinimumSize (window()); }

    /** The content and the smallest content the window asks of the window manager are both
        the size of 840 by 640 logical pixels at this zoom. */
    bool showsSmallestSizeAt (float scale)
    {
        const juce::Point<int> expected { juce::roundToInt (840.0f * scale), juce::roundToInt (640.0f * scale) };
        return content().getWidth() == expected.x && content().getHeight() == expected.y && minimumSize() == expected;
    }

    /** The window shows its content at this size, centred on the screen with the window
        manager's frame around it (or without one where there is none). */
    bool isCentredAt (int width, int height, bool framed)
    {
        const auto area = content();
        const auto framedArea = frame();
        const juce::BorderSize<int> border { area.getY() - framedArea.getY(),
                                             area.getX() - framedArea.getX(),
                                             framedArea.getBottom() - area.getBottom(),
                                             framedArea.getRight() - area.getRight() };
        return (framedArea != area) == framed && area == border.subtractedFrom (screen->getScreenArea()).withSizeKeepingCentre (width, height);
    }

    /** The area of the content, in pixels of the screen, that shows the tooltip's fill. */
    juce::Rectangle<int> findTooltipFill()
    {
        const auto area = content();
        const auto image = screen->grab (area);
        juce::Rectangle<int> fill;

        for (int y = 0; y < area.getHeight() && ! image.empty(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                if (image[(size_t) (y * area.getWidth() + x)] == 0xeeeebbu)
                    fill = fill.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : fill.getUnion ({ x, y, 1, 1 });

        return fill;
    }

    /** The middle of the zoom-in button in the content, in pixels of the screen at zoom 1.0. */
    juce::Point<int> zoomInButton() { return { content().getWidth() - 47 + 10, content().getHeight() - 25 + 10 }; }

    void quit()
    {
        app.requestQuit();
        ASSERT_EQ (app.waitForExit (windowTimeoutMs), 0) << app.getOutput();
    }

    /** Ends the program with its window's close button. The close comes among the window's
        own events, after every change that the window manager made before it, where a
        signal can overtake the program's reading of them. */
    void closeTheWindow()
    {
        screen->askToClose (window());
        ASSERT_EQ (app.waitForExit (windowTimeoutMs), 0) << "the program did not end after its window's close\n"
                                                         << app.getOutput();
    }

    // Each caller's message says what it waited for.
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = windowTimeoutMs)
    {
        return TestEnvironment::waitUntil ("the program's window on the virtual screen", condition, timeoutMs);
    }

    /** The zoom that the program's step takes from this one: in single precision, within
        0.7 to 2.0, and no step in where the smallest content and the window's frame would
        not fit the screen. */
    float zoomAfterStep (float scale, bool zoomIn)
    {
        const auto next = juce::jlimit (0.7f, 2.0f, zoomIn ? scale + 0.1f : scale - 0.1f);
        const auto border = frame().getWidth() - content().getWidth();
        const auto borderHeight = frame().getHeight() - content().getHeight();
        const auto fits = std::ceil (840.0 * next) + border <= screen->getScreenArea().getWidth()
                          && std::ceil (640.0 * next) + borderHeight <= screen->getScreenArea().getHeight();
        return next > scale && ! fits ? scale : next;
    }

    /** One step of Ctrl + wheel; waits until the whole window shows on the screen with the
        smallest content at the new zoom. */
    void stepZoom (float& scale, bool zoomIn)
    {
        scale = zoomAfterStep (scale, zoomIn);
        screen->ctrlWheel (window(), headerPoint, zoomIn);

        const auto shown = [&]
        {
            return screen->getScreenArea().contains (frame()) && content().getWidth() == juce::roundToInt (840.0f * scale)
                   && content().getHeight() == juce::roundToInt (640.0f * scale);
        };
        EXPECT_TRUE (waitUntil (shown)) << "at zoom " << scale << " the window's content is " << content().toString() << ", its frame "
                                        << frame().toString();
    }

    juce::File home { TestEnvironment::getHome().getChildFile (testing::UnitTest::GetInstance()->current_test_info()->name()) };
    AppProcess app { home };
    std::unique_ptr<VirtualScreen> screen;
};

} // namespace

TEST_F (WindowOnScreen, ZoomKeepsTheContentSizeAndStoresIt)
{
    screen = std::make_unique<VirtualScreen> (1920, 1080, false);
    start();

    ASSERT_TRUE (waitUntil ([&]
                            { return content().getWidth() == 840; }));

    auto scale = 1.0f;

    for (int i = 0; i < 10; ++i)
        stepZoom (scale, true);

    // 640 pixels at 1.7 would be taller than the screen.
    EXPECT_FLOAT_EQ (scale, 1.6f);

    for (int i = 0; i < 3; ++i)
        stepZoom (scale, false);

    quit();

    const auto state = loadWindowState (app.getSettingsFile());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("WindowWidth"), 840);
    EXPECT_EQ (state->getIntAttribute ("WindowHeight"), 640);
    EXPECT_FLOAT_EQ ((float) state->getDoubleAttribute ("DesktopScaleFactor"), 1.3f);
    EXPECT_EQ ((float) state->getDoubleAttribute ("DesktopScaleFactor"), scale);
}

namespace
{
struct ScreenCase
{
    int width;
    int height;
    float largestZoom;
};

void PrintTo (const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class ZoomOnScreen : public WindowOnScreen, public testing::WithParamInterface<ScreenCase>
{
};
} // namespace

// The whole content, and so every button of the Main tab, is on the screen at every zoom
// that the user can reach; a step in beyond the last that fits changes nothing.
TEST_P (ZoomOnScreen, EveryControlStaysOnTheScreenAtEveryZoomTheUserCanReach)
{
    const auto& c = GetParam();
    screen = std::make_unique<VirtualScreen> (c.width, c.height, true);
    start();

    ASSERT_TRUE (waitUntil ([&]
                            { return frame() != content() && content().getWidth() == 840; }))
        << "the window manager never framed the window";

    auto scale = 1.0f;

    for (int i = 0; i < 10; ++i)
        stepZoom (scale, true);

    EXPECT_FLOAT_EQ (scale, c.largestZoom);

    // Had a refused step zoomed in after all, these would show it.
    for (int i = 0; i < 2; ++i)
        stepZoom (scale, false);

    quit();
}

INSTANTIATE_TEST_SUITE_P (Screens,
                          ZoomOnScreen,
                          testing::Values (ScreenCase { 1280, 1024, 1.5f }, ScreenCase { 1920, 1080, 1.6f }),
                          [] (const testing::TestParamInfo<ScreenCase>& screenInfo)
                          { return std::to_string (screenInfo.param.width) + "x" + std::to_string (screenInfo.param.height); });

TEST_F (WindowOnScreen, RestartsFromAStoredTwoOnASmallScreenWithTitleBarAndTabBarOnIt)
{
    screen = std::make_unique<VirtualScreen> (1280, 1024, true);
    storeWindowState (app.getSettingsFile(), R"(<Application WindowWidth="840" WindowHeight="640" WindowFullScreen="0" DesktopScaleFactor="2.0"/>)");
    start();

    // The frame holds the title bar; the content's bottom edge is the tab bar's.
    const auto isOnScreen = [&]
    {
        const auto framed = frame();
        const auto area = content();
        return framed != area && screen->getScreenArea().contains (framed) && screen->getScreenArea().contains (area);
    };

    // A stored 2.0 is lowered to 1.5, the largest zoom whose smallest content fits this
    // screen with the window manager's frame; the stored size was the smallest.
    EXPECT_TRUE (waitUntil ([&]
                            { return isOnScreen() && showsSmallestSizeAt (1.5f); }))
        << "frame " << frame().toString() << ", content " << content().toString();

    // A double click on the header returns to 100 %, at the stored size, still on the screen.
    // The window manager may take the first click on a new window to give it the focus, so
    // the user clicks again while the window has not begun to shrink; never once it has,
    // when a click could land on the moving window's title bar and maximise it.
    auto shrank = false;

    for (int attempt = 0; attempt < 3 && ! shrank; ++attempt)
    {
        screen->doubleClick (window(), headerPoint);
        shrank = waitUntil ([&]
                            { return content().getWidth() > 0 && content().getWidth() < 1260; },
                            5000);
    }

    EXPECT_TRUE (waitUntil ([&]
                            { return content().getWidth() == 840 && content().getHeight() == 640 && isOnScreen(); }))
        << "content " << content().toString();

    quit();

    const auto state = loadWindowState (app.getSettingsFile());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("WindowWidth"), 840);
    EXPECT_EQ (state->getIntAttribute ("WindowHeight"), 640);
    EXPECT_EQ (state->getDoubleAttribute ("DesktopScaleFactor"), 1.0);
}

TEST_F (WindowOnScreen, AWindowMaximisedByTheWindowManagerStartsMaximisedAgain)
{
    screen = std::make_unique<VirtualScreen> (1280, 1024, true);
    start();

    ASSERT_TRUE (waitUntil ([&]
                            { return frame() != content(); }))
        << "the window manager never framed the window";
    // One request, as a user makes it: the window is the program's only one from its start,
    // so a request sent to it as soon as it is framed is never lost.
    screen->requestMaximise (window());
    ASSERT_TRUE (waitUntil ([&]
                            { return isMaximised(); }))
        << "the window manager's maximise did not hold";
    quit();

    const auto state = loadWindowState (app.getSettingsFile());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("WindowFullScreen"), 1);

    start();
    EXPECT_TRUE (waitUntil ([&]
                            { return isMaximised(); }))
        << "the second start did not maximise the window";
    quit();
}

TEST_F (WindowOnScreen, AMaximisedStartThatTheWindowManagerRestoresComesBackAtTheStoredSize)
{
    screen = std::make_unique<VirtualScreen> (1280, 1024, true);
    storeWindowState (app.getSettingsFile(), R"(<Application WindowWidth="900" WindowHeight="700" WindowFullScreen="1" DesktopScaleFactor="1.0"/>)");
    X11Windows::MaximiseRequests maximiseRequests (screen->getDisplayName());
    start();

    // The program's own request to go full screen has come, so nothing maximises it again.
    ASSERT_TRUE (waitUntil ([&]
                            { return isMaximised() && maximiseRequests.hasSeenOneFrom (app.getProcessId()); }))
        << "the window never showed maximised";

    screen->requestRestore (window());

    // Back at the stored normal size, as every desktop program comes back from maximised.
    ASSERT_TRUE (waitUntil ([&]
                            { return ! isMaximised() && content().getWidth() == 900 && content().getHeight() == 700; }))
        << "content " << content().toString();
    closeTheWindow();

    const auto state = loadWindowState (app.getSettingsFile());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("WindowFullScreen"), 0);
    EXPECT_EQ (state->getIntAttribute ("WindowWidth"), 900);
    EXPECT_EQ (state->getIntAttribute ("WindowHeight"), 700);
}

TEST_F (WindowOnScreen, ZoomBelowOneUnderAWindowManagerKeepsTheSmallestSizeAcrossARestart)
{
    screen = std::make_unique<VirtualScreen> (1280, 1024, true);
    start();

    ASSERT_TRUE (waitUntil ([&]
                            { return frame() != content() && showsSmallestSizeAt (1.0f); }))
        << "content " << content().toString() << ", its smallest size " << minimumSize().value_or (juce::Point<int>()).toString();

    auto scale = 1.0f;

    for (int i = 0; i < 3; ++i)
    {
        // The program's own zoom steps, in single precision.
        scale = juce::jmax (0.7f, scale - 0.1f);
        screen->ctrlWheel (window(), headerPoint, false);
        EXPECT_TRUE (waitUntil ([&]
                                { return showsSmallestSizeAt (scale); }))
            << "at zoom " << scale << " the content is " << content().toString() << ", its smallest size "
            << minimumSize().value_or (juce::Point<int>()).toString();
    }

    quit();

    for (int run = 0; run < 2; ++run)
    {
        const auto state = loadWindowState (app.getSettingsFile());
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("WindowWidth"), 840);
        EXPECT_EQ (state->getIntAttribute ("WindowHeight"), 640);
        EXPECT_EQ ((float) state->getDoubleAttribute ("DesktopScaleFactor"), scale);

        if (run == 0)
        {
            start();
            EXPECT_TRUE (waitUntil ([&]
                                    { return frame() != content() && showsSmallestSizeAt (scale); }))
                << "after a restart at zoom " << scale << " the content is " << content().toString();
            ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start"));
            quit();
        }
    }
}

// A desktop starts its programs at the moment its window manager starts, as the first
// clients of its X server. A window manager that is starting up may take the window's
// requests and leave them unanswered until some other request reaches it; the window shows
// all the same. The fault showed in about one start in three here, and in one in six on a
// quiet machine, where thirty starts all miss it about once in two hundred runs of this test.
TEST_F (WindowOnScreen, ShowsOnEveryStartRacingTheWindowManagersOwnStart)
{
    constexpr int starts = 30;
    // As long as any wait of the tests: a start under a sanitizer on a busy machine is slow,
    // and a window that never shows fails all the same. A look every tenth of a second, each
    // over a connection of its own that leaves the server to the two programs.
    constexpr int showTimeoutMs = TestEnvironment::defaultTimeoutMs;
    constexpr int lookIntervalMs = 100;

    screen = std::make_unique<VirtualScreen> (1280, 1024, false);
    ASSERT_TRUE (screen->getDisplayName().isNotEmpty()) << "no X server: " << screen->getStartProblem();
    screen->letGo();
    juce::StringArray startsWithoutAWindow;

    for (int run = 1; run <= starts; ++run)
    {
        ASSERT_TRUE (screen->startWindowManagerNow());
        ASSERT_TRUE (app.start ({ "env", "DISPLAY=" + screen->getDisplayName() }));

        if (! TestEnvironment::waitUntil (
                "a shown window \"Tamberlo\" in start " + juce::String (run), [&]
                {
                                              juce::Thread::sleep (lookIntervalMs);
                                              return window() != 0; },
                showTimeoutMs))
            startsWithoutAWindow.add (juce::String (run));

        // A quit while the audio start-up is still inside a driver call ends the program
        // otherwise; that is not what this test is about.
        ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start"));
        // With both programs gone, the server starts afresh for the next start.
        quit();
        screen->stopWindowManager();
    }

    EXPECT_TRUE (startsWithoutAWindow.isEmpty()) << "no window showed in starts " << startsWithoutAWindow.joinIntoString (", ") << " of " << starts;
}

// A window manager that starts at the moment the program starts may place the window where
// it likes, and give it passing sizes, while it takes the window on: the window is centred at
// its stored size all the same, and none of the passing sizes is stored. Each start has an
// X server of its own, which the two programs reach first.
TEST_F (WindowOnScreen, IsCentredAtItsStoredSizeOnEveryStartRacingTheWindowManagersOwnStart)
{
    constexpr int starts = 12;
    const auto storedState = R"(<Application WindowWidth="1000" WindowHeight="700" WindowFullScreen="0" DesktopScaleFactor="1.0"/>)";
    juce::StringArray startsNotCentred, startsStoringAnotherSize;

    for (int run = 1; run <= starts; ++run)
    {
        storeWindowState (app.getSettingsFile(), storedState);
        // The log line waited for below is this start's.
        app.getDebugLog().deleteFile();
        screen = std::make_unique<VirtualScreen> (1280, 1024, false);
        ASSERT_TRUE (screen->startWindowManagerNow());
        start();

        if (! waitUntil ([&]
                         { return isCentredAt (1000, 700, true); }))
            startsNotCentred.add (juce::String (run) + " (content " + content().toString() + ", frame " + frame().toString() + ")");

        // A quit while the audio start-up is still inside a driver call ends the program
        // otherwise; that is not what this test is about.
        ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start"));
        quit();

        const auto state = loadWindowState (app.getSettingsFile());
        ASSERT_NE (state, nullptr);

        if (state->getIntAttribute ("WindowWidth") != 1000 || state->getIntAttribute ("WindowHeight") != 700)
            startsStoringAnotherSize.add (juce::String (run) + " (" + state->getStringAttribute ("WindowWidth") + "x" + state->getStringAttribute ("WindowHeight") + ")");
    }

    EXPECT_TRUE (startsNotCentred.isEmpty()) << "the window was not centred at 1000x700 in its frame in starts " << startsNotCentred.joinIntoString (", ") << " of " << starts;
    EXPECT_TRUE (startsStoringAnotherSize.isEmpty()) << "another size than 1000x700 was stored in starts " << startsStoringAnotherSize.joinIntoString (", ") << " of " << starts;
}

// A size stored on a larger screen is kept for it, as the zoom is: on a smaller screen the
// window fills the screen, and back on the larger one it opens at the stored size again.
TEST_F (WindowOnScreen, ASizeStoredOnALargerScreenIsKeptForIt)
{
    storeWindowState (app.getSettingsFile(), R"(<Application WindowWidth="1800" WindowHeight="1000" WindowFullScreen="0" DesktopScaleFactor="1.0"/>)");

    for (const auto& [width, height] : { std::pair { 1024, 768 }, std::pair { 1024, 768 }, std::pair { 1920, 1080 } })
    {
        screen = std::make_unique<VirtualScreen> (width, height, true);
        // The log line waited for below is this start's.
        app.getDebugLog().deleteFile();
        start();

        // The frame, title bar included, fills the screen where the stored size is larger.
        const auto fits = [&]
        {
            return width < 1800 ? frame() != content() && frame() == screen->getScreenArea() && content().getWidth() < 1800
                                : isCentredAt (1800, 1000, true);
        };
        EXPECT_TRUE (waitUntil (fits)) << "on " << width << "x" << height << " the frame is " << frame().toString() << ", the content "
                                       << content().toString();
        ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start"));
        quit();

        const auto state = loadWindowState (app.getSettingsFile());
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("WindowWidth"), 1800) << "after a start on " << width << "x" << height;
        EXPECT_EQ (state->getIntAttribute ("WindowHeight"), 1000) << "after a start on " << width << "x" << height;
    }
}

// Task bars, pagers and window lists read the window's title from the names of the
// window managers' convention.
TEST_F (WindowOnScreen, NamesItselfForTaskBarsAndWindowLists)
{
    screen = std::make_unique<VirtualScreen> (1280, 1024, false);
    start();

    // The window is found by its older name, which the title sets first.
    for (const auto* name : { "_NET_WM_NAME", "_NET_WM_ICON_NAME" })
        EXPECT_TRUE (waitUntil ([&]
                                { return screen->readText (window(), name, "UTF8_STRING") == std::optional<juce::String> ("Tamberlo"); }))
            << name << " reads " << screen->readText (window(), name, "UTF8_STRING").value_or ("nothing");

    quit();
}

// A window maximised in height alone keeps its own size as its normal size: the next start
// opens it at that size, not as tall as the screen and yet not maximised.
TEST_F (WindowOnScreen, AWindowMaximisedInHeightAloneIsStoredAtItsOwnSize)
{
    screen = std::make_unique<VirtualScreen> (1280, 1024, true);
    start();

    const auto showsItsOwnSize = [&]
    { return frame() != content() && content().getWidth() == 840 && content().getHeight() == 640; };
    ASSERT_TRUE (waitUntil (showsItsOwnSize)) << "content " << content().toString();

    const auto isTallAndNarrow = [&]
    {
        return screen->hasState (window(), "_NET_WM_STATE_MAXIMIZED_VERT") && ! screen->hasState (window(), "_NET_WM_STATE_MAXIMIZED_HORZ")
               && content().getHeight() > 900 && content().getWidth() == 840;
    };
    screen->requestMaximise (window(), false);
    ASSERT_TRUE (waitUntil (isTallAndNarrow)) << "content " << content().toString();

    // The zoom-in button's tip shows where the button lies at the new height only once the
    // program has taken in its new size.
    screen->hover (window(), zoomInButton());
    ASSERT_TRUE (waitUntil ([&]
                            { return ! findTooltipFill().isEmpty(); }))
        << "no tooltip came up at the bottom of the tall window";
    quit();

    const auto state = loadWindowState (app.getSettingsFile());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("WindowWidth"), 840);
    EXPECT_EQ (state->getIntAttribute ("WindowHeight"), 640);
    EXPECT_EQ (state->getIntAttribute ("WindowFullScreen"), 0);

    start();
    EXPECT_TRUE (waitUntil (showsItsOwnSize)) << "after a restart the content is " << content().toString();
    quit();
}

// A tip that shows when the window is minimised is gone when the window comes back with the
// pointer elsewhere. The pointer leaves the window while it is off the screen, so no event
// about the pointer reaches the program after the tip showed.
TEST_F (WindowOnScreen, ATipShownAtAMinimiseIsGoneAfterTheRestore)
{
    screen = std::make_unique<VirtualScreen> (1280, 1024, true);
    start();
    ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start"));
    // The pointer goes to the button where it stays: the window is centred in its frame
    // once the window manager has framed it.
    ASSERT_TRUE (waitUntil ([&]
                            { return isCentredAt (840, 640, true); }))
        << "the window was never centred in its frame: content " << content().toString();

    const auto shown = window();
    screen->hover (shown, zoomInButton());
    ASSERT_TRUE (waitUntil ([&]
                            { return ! findTooltipFill().isEmpty(); }))
        << "no tooltip came up";

    screen->minimise (shown);
    ASSERT_TRUE (TestEnvironment::waitUntil ("the window minimised", [&]
                                             { return window() == 0; }));

    // The user takes a moment before moving the pointer on. Meanwhile the program stops
    // looking for the pointer, as it does whenever the pointer rests, so the move below
    // reaches it by no event at all. (Moved at once, the program's last look would see it.)
    juce::Thread::sleep (1000);

    // The window is centred, so the screen's corner lies outside it.
    screen->movePointerTo ({ 1, 1 });
    screen->activate (shown);
    ASSERT_TRUE (TestEnvironment::waitUntil ("the window back on the screen", [&]
                                             { return window() != 0; }));

    // The window comes back blank until the program paints it again.
    std::vector<juce::uint32> image;
    auto sameSince = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (TestEnvironment::waitUntil ("the window painted again and still for half a second", [&]
                                             {
                                                 auto now = screen->grab (content());
                                                 if (now.empty() || now != image)
                                                     sameSince = juce::Time::getMillisecondCounter();
                                                 image = std::move (now);
                                                 return std::find (image.begin(), image.end(), 0xffffffu) != image.end()
                                                        && juce::Time::getMillisecondCounter() - sameSince >= 500; }));

    EXPECT_TRUE (findTooltipFill().isEmpty()) << "the tip still shows at " << findTooltipFill().toString() << " of the content";
    quit();
}

// A window minimised and shown again by a task bar comes back where it was, whatever the
// user did in it before: a click on the tab already shown, then the pointer left in the
// screen's corner.
TEST_F (WindowOnScreen, ComesBackWhereItWasAfterAMinimise)
{
    screen = std::make_unique<VirtualScreen> (1280, 1024, true);
    start();
    ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start"));
    ASSERT_TRUE (waitUntil ([&]
                            { return isCentredAt (840, 640, true); }))
        << "the window was never centred in its frame: content " << content().toString();

    const auto shown = window();
    const auto before = frame();
    // The "Main" tab, first on the tab bar below the header.
    screen->click (shown, { 30, 127 });
    screen->movePointerTo ({ 1279, 1023 });

    screen->minimise (shown);
    ASSERT_TRUE (TestEnvironment::waitUntil ("the window minimised", [&]
                                             { return window() == 0; }));

    // The user takes a few seconds before bringing the window back, long enough for the
    // idle program to let go of what it paints with.
    juce::Thread::sleep (3500);

    screen->activate (shown);
    ASSERT_TRUE (TestEnvironment::waitUntil ("the window back on the screen", [&]
                                             { return window() != 0; }));
    // Nothing else reaches the program meanwhile, as on a desktop where the user waits. The
    // window comes back blank; once the program has painted it again and it stays still, it
    // is where it was.
    std::vector<juce::uint32> image;
    auto sameSince = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (TestEnvironment::waitUntil ("the window painted again and still for half a second in its place", [&]
                                             {
                                                 auto now = screen->grab (content());
                                                 if (now.empty() || now != image || frame() != before)
                                                     sameSince = juce::Time::getMillisecondCounter();
                                                 image = std::move (now);
                                                 return std::find (image.begin(), image.end(), 0xffffffu) != image.end()
                                                        && juce::Time::getMillisecondCounter() - sameSince >= 500; }))
        << "the window came back at " << frame().toString() << ", not at " << before.toString();
    quit();
}

TEST_F (WindowOnScreen, AWindowDestroyedFromOutsideEndsTheProgramInOrder)
{
    screen = std::make_unique<VirtualScreen> (1280, 1024, true);
    start();
    ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start"));

    screen->destroyWindow (window());
    ASSERT_EQ (app.waitForExit (windowTimeoutMs), 0) << app.getOutput();

    juce::StringArray lines;
    lines.addLines (app.getDebugLog().loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[lines.size() - 2], "Shutting down app");
    EXPECT_EQ (lines[lines.size() - 1], juce::String::repeatedString ("*", 58));

    const auto state = loadWindowState (app.getSettingsFile());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("WindowWidth"), 840);
    EXPECT_EQ (state->getIntAttribute ("WindowFullScreen"), 0);
}

namespace
{
class TooltipOnScreen : public WindowOnScreen, public testing::WithParamInterface<float>
{
protected:
    /** The screen's image of the window's content, once it has stayed the same for half a
        second (the start-up's last paints are over). */
    std::vector<juce::uint32> stillImage()
    {
        std::vector<juce::uint32> image;
        auto sameSince = juce::Time::getMillisecondCounter();
        const auto isStill = [&]
        {
            auto now = screen->grab (content());

            if (now.empty() || now != image)
                sameSince = juce::Time::getMillisecondCounter();

            image = std::move (now);
            return juce::Time::getMillisecondCounter() - sameSince >= 500;
        };
        EXPECT_TRUE (waitUntil (isStill)) << "the window's image never stayed the same";
        return image;
    }
};
} // namespace

// The tooltip of the zoom-in button at each zoom: next to the pointer, as large as the
// zoom makes it, and gone from the screen without a trace once the pointer leaves.
TEST_P (TooltipOnScreen, ShowsNextToThePointerAtTheZoomsSizeAndLeavesNothingBehind)
{
    const auto zoom = GetParam();
    screen = std::make_unique<VirtualScreen> (2560, 1600, true);
    storeWindowState (app.getSettingsFile(), R"(<Application WindowWidth="840" WindowHeight="640" WindowFullScreen="0" DesktopScaleFactor=")" + juce::String (zoom) + "\"/>");
    start();
    ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start"));
    ASSERT_TRUE (waitUntil ([&]
                            { return content().getWidth() == juce::roundToInt (840.0f * zoom) && content().getHeight() == juce::roundToInt (640.0f * zoom); }))
        << "content " << content().toString();

    // The window is centred, so the screen's corner lies outside it.
    const juce::Point<int> outside { 1, 1 };
    screen->movePointerTo (outside);
    const auto before = stillImage();

    // The middle of the zoom-in button, in logical pixels and on the screen.
    const juce::Point<int> pointer { 840 - 47 + 10, 640 - 25 + 10 };
    const auto pointerOnScreen = (pointer.toFloat() * zoom).roundToInt();
    screen->hover (window(), pointerOnScreen);

    // Found once two looks in a row see the same fill: a look during a paint sees part of it.
    juce::Rectangle<int> lastFill;
    ASSERT_TRUE (waitUntil ([&]
                            {
                                const auto fill = findTooltipFill();
                                const auto steady = ! fill.isEmpty() && fill == lastFill;
                                lastFill = fill;
                                return steady; }))
        << "no tooltip came up at zoom " << zoom;

    // Where the look-and-feel puts it in the content's logical pixels, less the outline.
    // It measures the text in its own typefaces when it is the default look-and-feel.
    Gui::RtlLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    const auto expected = lookAndFeel.getTooltipBounds ("Zoom in", (pointerOnScreen.toFloat() / zoom).roundToInt(), { 0, 0, 840, 640 }).reduced (1);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    const auto expectedOnScreen = (expected.toFloat() * zoom);
    const auto fill = findTooltipFill().toFloat();
    // A pixel or two either way: on a busy machine the program may place the tooltip from a
    // pointer position a logical pixel off the final one, and the fill's edge pixels blend
    // with the outline. Half size, or a place far from the pointer, lie well beyond.
    const auto tolerance = std::ceil (zoom) + 2.0f;

    for (const auto& [shown, wanted] : { std::pair { fill.getX(), expectedOnScreen.getX() },
                                         std::pair { fill.getY(), expectedOnScreen.getY() },
                                         std::pair { fill.getRight(), expectedOnScreen.getRight() },
                                         std::pair { fill.getBottom(), expectedOnScreen.getBottom() } })
        EXPECT_NEAR (shown, wanted, tolerance) << "the tooltip's fill is " << fill.toString() << " on the content, not " << expectedOnScreen.toString();

    // What the tooltip covered, and a margin for its outline: the rest of the window may go on
    // changing meanwhile (a meter, the last paints of a slow start).
    const auto width = content().getWidth();
    const auto aroundTooltip = fill.getSmallestIntegerContainer().expanded (juce::roundToInt (std::ceil (2.0f * zoom)) + 2).getIntersection ({ 0, 0, width, content().getHeight() });
    const auto changedAroundTooltip = [&]
    {
        const auto now = screen->grab (content());
        juce::Rectangle<int> changed;

        for (int y = aroundTooltip.getY(); y < aroundTooltip.getBottom() && now.size() == before.size(); ++y)
            for (int x = aroundTooltip.getX(); x < aroundTooltip.getRight(); ++x)
                if (now[(size_t) (y * width + x)] != before[(size_t) (y * width + x)])
                    changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });

        return now.size() == before.size() ? changed : aroundTooltip;
    };

    screen->movePointerTo (outside);
    EXPECT_TRUE (waitUntil ([&]
                            { return changedAroundTooltip().isEmpty(); }))
        << "the tooltip left an image behind at zoom " << zoom << ": the pixels in " << changedAroundTooltip().toString() << " of the content differ";

    quit();
}

INSTANTIATE_TEST_SUITE_P (Zooms,
                          TooltipOnScreen,
                          testing::Values (0.7f, 1.0f, 1.5f, 2.0f),
                          [] (const testing::TestParamInfo<float>& zoomInfo)
                          { return "zoom_" + std::to_string (juce::roundToInt (zoomInfo.param * 10.0f)); });
