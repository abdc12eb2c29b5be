/*
 * Tests the main component's zoom controls: the zoom buttons, Ctrl with the mouse wheel, and a
 * double click. Each is judged by the global desktop scale factor it leaves behind, and a last
 * test checks the main component's layout at one size. The fixture builds the application object,
 * a probe over it and the two logs, and hands them to a main component. The scale factor lives in
 * the process-wide Desktop singleton, so every fixture test begins and ends with it at 1.
 */
#include "app/TamberloApplication.h"
#include "core/AppInfo.h"
#include "support/ApplicationProbe.h"
#include "support/TestEnvironment.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

namespace
{
/** The application object without its start-up, and its main component. */
class Zoom : public testing::Test
{
protected:
    // The scale factor outlives each test, so it is reset before and after to keep one test's zoom
    // from becoming the next one's starting point.
    void SetUp() override { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
    void TearDown() override { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }

    static float scale() { return juce::Desktop::getInstance().getGlobalScaleFactor(); }

    // triggerClick acts through a posted message, so the zoom changes only once the posted
    // messages have been run; the result of running them is checked too.
    void click (juce::TextButton& button)
    {
        button.triggerClick();
        EXPECT_TRUE (TestEnvironment::runPostedMessages());
    }

    void wheel (float deltaY, bool ctrl, bool inertial)
    {
        // Builds a wheel event at the component's origin, with Ctrl held or no modifiers, and
        // hands it straight to the component's handler, so no window or real pointer is involved.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(),
                                      {},
                                      ctrl ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys(),
                                      0.0f,
                                      0.0f,
                                      0.0f,
                                      0.0f,
                                      0.0f,
                                      &component,
                                      &component,
                                      juce::Time::getCurrentTime(),
                                      {},
                                      juce::Time::getCurrentTime(),
                                      1,
                                      false);
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        details.isInertial = inertial;
        component.mouseWheelMove (event, details);
    }

    // Members are built in declaration order, and the main component takes the probe's sweep
    // tester and device manager and the measurements log, so those must come before it.
    TamberloApplication app;
    ApplicationProbe<TamberloApplication> probe { app };
    LogTableData resultsLog;
    const std::unique_ptr<ClearableFileLogger> measurementsLog = ClearableFileLogger::createInDataFolder (AppInfo::measurementsLogFileName);
    MainComponent component { probe.sweepTester(), probe.deviceManager(), resultsLog, *measurementsLog, nullptr };
};
} // namespace

TEST_F (Zoom, ButtonsStepByATenthWithinTheLimits)
{
    click (component.getZoomOutButton());
    EXPECT_FLOAT_EQ (scale(), 0.9f);
    click (component.getZoomOutButton());
    EXPECT_FLOAT_EQ (scale(), 0.8f);
    click (component.getZoomOutButton());
    EXPECT_FLOAT_EQ (scale(), 0.7f);
    click (component.getZoomOutButton());
    // A fourth step down would give 0.6, below the lower limit, so the factor stays at 0.7.
    EXPECT_FLOAT_EQ (scale(), 0.7f);

    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    // Ten steps of 0.1 from 1 reach the upper limit of 2, and an eleventh leaves it there.
    for (int i = 0; i < 10; ++i)
        click (component.getZoomInButton());
    EXPECT_FLOAT_EQ (scale(), 2.0f);
    click (component.getZoomInButton());
    EXPECT_FLOAT_EQ (scale(), 2.0f);
}

TEST_F (Zoom, AFactorOutsideTheLimitsGoesToTheNearerLimitWhicheverWayTheStepPoints)
{
    // A factor beyond either limit is not stepped but moved to the nearer limit: 3 goes to 2 even
    // on zoom out, and 0.5 goes to 0.7 even on zoom in.
    const struct
    {
        float start;
        bool zoomIn;
        float expected;
    } cases[] = { { 3.0f, true, 2.0f }, { 3.0f, false, 2.0f }, { 0.5f, true, 0.7f }, { 0.5f, false, 0.7f } };

    for (const auto& c : cases)
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (c.start);
        click (c.zoomIn ? component.getZoomInButton() : component.getZoomOutButton());
        EXPECT_FLOAT_EQ (scale(), c.expected) << "from " << c.start << (c.zoomIn ? " in" : " out");
    }
}

TEST_F (Zoom, CtrlWheelStepsOncePerEventAndOtherWheelEventsAreIgnored)
{
    // Each case starts from 1. A Ctrl wheel event moves one step of 0.1 whatever its size: up for
    // a zero or positive delta, down for a negative one. Without Ctrl, or when inertial, the
    // factor stays at 1.
    const struct
    {
        float deltaY;
        bool ctrl;
        bool inertial;
        float expected;
    } cases[] = {
        { 0.5f, true, false, 1.1f },
        { 0.0f, true, false, 1.1f },
        { -3.0f, true, false, 0.9f },
        { 0.5f, false, false, 1.0f },
        { -0.5f, false, false, 1.0f },
        { 0.5f, true, true, 1.0f },
    };

    for (const auto& c : cases)
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        wheel (c.deltaY, c.ctrl, c.inertial);
        EXPECT_FLOAT_EQ (scale(), c.expected) << "delta " << c.deltaY << " ctrl " << c.ctrl << " inertial " << c.inertial;
    }
}

TEST_F (Zoom, DoubleClickResetsToOne)
{
    for (auto start : { 1.0f, 1.5f, 0.7f })
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (start);
        component.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false));
        EXPECT_FLOAT_EQ (scale(), 1.0f);
    }
}

// At 840 by 640 the tabs fill everything below the top 112 pixels, with a 30-pixel tab bar at
// their bottom. The two 21-pixel zoom buttons sit 2 pixels apart, 26 pixels from the right edge
// and 4 from the bottom.
TEST (MainComponentLayout, TabsBelowTheHeaderAndZoomButtonsInTheBottomRightCorner)
{
    TamberloApplication app;
    const ApplicationProbe probe (app);
    LogTableData resultsLog;
    const std::unique_ptr<ClearableFileLogger> measurementsLog = ClearableFileLogger::createInDataFolder (AppInfo::measurementsLogFileName);
    MainComponent component { probe.sweepTester(), probe.deviceManager(), resultsLog, *measurementsLog, nullptr };
    component.setSize (840, 640);

    EXPECT_EQ (component.getTabs().getBounds(), juce::Rectangle<int> (0, 112, 840, 528));
    EXPECT_EQ (component.getTabs().getTabBarDepth(), 30);
    EXPECT_EQ (component.getTabs().getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    EXPECT_EQ (component.getTabs().getTabNames(), juce::StringArray ({ "Main", "Log", "About" }));
    EXPECT_EQ (component.getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (component.getZoomInButton().getBounds(), juce::Rectangle<int> (793, 615, 21, 21));
    EXPECT_EQ (component.getZoomOutButton().getBounds(), juce::Rectangle<int> (770, 615, 21, 21));
    EXPECT_EQ (component.getZoomOutButton().getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")));
    EXPECT_EQ (component.getTooltip(), "Use Ctrl + Mouse Wheel to zoom, double click to reset to 100%");

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (component.getTabs().getTabBackgroundColour (i), juce::Colour (0xff303030));
}
