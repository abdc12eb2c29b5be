#include "StoredWindowState.h"
#include "support/AppProcess.h"
#include "support/TestEnvironment.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using StoredWindowState::headerPoint;
using StoredWindowState::windowTimeoutMs;

double storedZoomIn (const juce::File& settingsFile)
{
    const auto state = StoredWindowState::load (settingsFile);
    return state != nullptr ? state->getDoubleAttribute ("DesktopScaleFactor", -1.0) : -1.0;
}

void storeZoom (const juce::File& settingsFile, float zoom)
{
    StoredWindowState::store (settingsFile, "<Application WindowWidth=\"840\" WindowHeight=\"640\" WindowFullScreen=\"0\" DesktopScaleFactor=\"" + juce::String (zoom) + "\"/>");
}

struct StoredZoomCase
{
    float storedZoom;
    int screenWidth;
    int screenHeight;
    bool withWindowManager;
};

void PrintTo (const StoredZoomCase& c, std::ostream* os)
{
    *os << c.storedZoom << " on " << c.screenWidth << "x" << c.screenHeight << (c.withWindowManager ? " with" : " without")
        << " a window manager";
}

class StoredZoom : public testing::TestWithParam<StoredZoomCase>
{
protected:
    unsigned long window() { return screen->findWindow ("Tamberlo"); }
    juce::Rectangle<int> content() { return screen->getContentArea (window()); }
    juce::Rectangle<int> frame() { return screen->getFrameArea (window()); }

    bool waitUntil (const juce::String& what, const std::function<bool()>& condition)
    {
        return TestEnvironment::waitUntil (what, condition, windowTimeoutMs);
    }

    /** The largest zoom of the zoom-out button's steps from the stored one at which the
        smallest content (840 by 640) and the frame fit the screen. */
    float largestZoomThatFits (float stored)
    {
        const auto border = frame().getWidth() - content().getWidth();
        const auto borderHeight = frame().getHeight() - content().getHeight();
        const auto fits = [&] (float zoom)
        {
            return std::ceil (840.0 * zoom) + border <= screen->getScreenArea().getWidth()
                   && std::ceil (640.0 * zoom) + borderHeight <= screen->getScreenArea().getHeight();
        };
        auto zoom = stored;

        while (zoom > 0.7f && ! fits (zoom))
            zoom = juce::jmax (0.7f, zoom - 0.1f);

        return zoom;
    }

    /** The whole window is on the screen and its content, every control in it, is whole at
        this zoom. */
    bool showsEveryControlAt (float zoom)
    {
        return screen->getScreenArea().contains (frame()) && content().getWidth() == juce::roundToInt (840.0f * zoom)
               && content().getHeight() == juce::roundToInt (640.0f * zoom);
    }

    /** Stores the case's zoom in a fresh home and starts the program on the case's screen. */
    testing::AssertionResult startWithTheStoredZoom()
    {
        const auto& c = GetParam();
        home.deleteRecursively();
        storeZoom (app.getSettingsFile(), c.storedZoom);
        screen = std::make_unique<VirtualScreen> (c.screenWidth, c.screenHeight, c.withWindowManager);

        if (screen->getDisplayName().isEmpty())
            return testing::AssertionFailure() << "no X server: " << screen->getStartProblem();

        if (! app.start ({ "env", "DISPLAY=" + screen->getDisplayName() }))
            return testing::AssertionFailure() << "the program did not start";

        return testing::AssertionSuccess();
    }

    juce::File home { TestEnvironment::getHome().getChildFile ("stored-zoom") };
    AppProcess app { home };
    std::unique_ptr<VirtualScreen> screen;
};
} // namespace

// A zoom stored on a large screen, at which the smallest content does not fit the screen of
// this start: the window opens at the largest zoom step below it at which every control is
// on the screen, and the stored zoom stays for the next start, as the user has not zoomed.
TEST_P (StoredZoom, OpensAtTheLargestZoomThatShowsEveryControlAndKeepsTheStoredOne)
{
    const auto& c = GetParam();
    ASSERT_TRUE (startWithTheStoredZoom());
    ASSERT_TRUE (waitUntil ("the window shown", [&]
                            { return window() != 0 && (! c.withWindowManager || frame() != content()); }))
        << app.getOutput();

    // The frame is what the window manager gives it; the zoom follows once it is known.
    auto zoom = 0.0f;
    EXPECT_TRUE (waitUntil ("every control on the screen", [&]
                            {
                                zoom = largestZoomThatFits (c.storedZoom);
                                return showsEveryControlAt (zoom); }))
        << "frame " << frame().toString() << ", content " << content().toString() << ", expected zoom " << zoom;
    EXPECT_LT (zoom, c.storedZoom);

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (windowTimeoutMs), 0) << app.getOutput();
    EXPECT_EQ (storedZoomIn (app.getSettingsFile()), (double) c.storedZoom);
}

INSTANTIATE_TEST_SUITE_P (Screens,
                          StoredZoom,
                          testing::Values (StoredZoomCase { 1.5f, 1024, 768, true }, StoredZoomCase { 1.6f, 1024, 768, false }),
                          [] (const testing::TestParamInfo<StoredZoomCase>& zoomInfo)
                          { return zoomInfo.param.withWindowManager ? "WithWindowManager" : "Bare"; });

// A zoom the user chooses is the one kept, also while the stored one did not fit.
TEST_P (StoredZoom, AZoomTheUserChoosesReplacesTheStoredOne)
{
    const auto& c = GetParam();
    ASSERT_TRUE (startWithTheStoredZoom());

    auto zoom = 0.0f;
    ASSERT_TRUE (waitUntil ("every control on the screen", [&]
                            {
                                zoom = largestZoomThatFits (c.storedZoom);
                                return window() != 0 && (! c.withWindowManager || frame() != content()) && showsEveryControlAt (zoom); }));

    const auto chosen = zoom - 0.1f;
    screen->ctrlWheel (window(), headerPoint, false);
    EXPECT_TRUE (waitUntil ("the zoom the user chose", [&]
                            { return showsEveryControlAt (chosen); }))
        << "content " << content().toString();

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (windowTimeoutMs), 0) << app.getOutput();
    // The steps may take another way there, in single precision.
    EXPECT_FLOAT_EQ ((float) storedZoomIn (app.getSettingsFile()), chosen);
}
