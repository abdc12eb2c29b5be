#include "support/TestEnvironment.h"
#include "ui/InnerTooltipWindow.h"

#include <gtest/gtest.h>

namespace
{
/** A window with a button that has a tooltip, another that has one too, and a label that
    has none, and the tooltip window drawn inside it. The tooltip window is fed the mouse
    events its parent's components would pass on. */
class TooltipWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        host.setSize (400, 300);
        for (auto* c : std::initializer_list<juce::Component*> { &zoomIn, &zoomOut, &plain })
            host.addAndMakeVisible (c);

        zoomIn.setBounds (10, 10, 50, 20);
        zoomIn.setTooltip ("Zoom in");
        zoomOut.setBounds (70, 10, 50, 20);
        zoomOut.setTooltip ("Zoom out");
        plain.setBounds (10, 50, 100, 20);

        host.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        host.setVisible (true);
    }

    static juce::MouseEvent eventOn (juce::Component& component, juce::Point<float> position = { 5.0f, 5.0f })
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
    }

    /** Rests on the component until its tip shows. */
    testing::AssertionResult restUntilShown (juce::Component& component, const juce::String& tip)
    {
        tooltip.mouseEnter (eventOn (component));
        return TestEnvironment::waitUntil ("the tip \"" + tip + "\" to show", [&]
                                           { return tooltip.isVisible() && tooltip.getTipShowing() == tip; });
    }

    juce::Component host;
    juce::TextButton zoomIn { "+" }, zoomOut { "-" };
    juce::Label plain { {}, "no tip" };
    InnerTooltipWindow tooltip { host, 50 };
};
} // namespace

// Nothing waits while no tip is due: the idle program is not woken for tooltips.
TEST_F (TooltipWindowTest, NothingRunsUntilThePointerRestsOnATip)
{
    EXPECT_FALSE (tooltip.isWaitingToShowTip());

    tooltip.mouseEnter (eventOn (host));
    tooltip.mouseMove (eventOn (plain));
    EXPECT_FALSE (tooltip.isWaitingToShowTip());
    EXPECT_FALSE (tooltip.isVisible());

    tooltip.mouseEnter (eventOn (zoomIn));
    EXPECT_TRUE (tooltip.isWaitingToShowTip());
    EXPECT_FALSE (tooltip.isVisible());

    // Leaving before the delay is over cancels the tip.
    tooltip.mouseExit (eventOn (zoomIn));
    EXPECT_FALSE (tooltip.isWaitingToShowTip());
    EXPECT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_FALSE (tooltip.isVisible());
}

// Once the tip shows, nothing runs while the pointer rests or moves on its component;
// leaving hides it and leaves nothing running.
TEST_F (TooltipWindowTest, ATipOnShowWaitsForNothing)
{
    ASSERT_TRUE (restUntilShown (zoomIn, "Zoom in"));
    EXPECT_FALSE (tooltip.isWaitingToShowTip());
    EXPECT_EQ (tooltip.getParentComponent(), &host);
    // Next to the pointer, where the look-and-feel puts it.
    const auto pointer = host.getLocalPoint (&zoomIn, juce::Point<int> (5, 5));
    EXPECT_EQ (tooltip.getBounds(), host.getLookAndFeel().getTooltipBounds ("Zoom in", pointer, host.getLocalBounds()));

    tooltip.mouseMove (eventOn (zoomIn, { 30.0f, 12.0f }));
    EXPECT_TRUE (tooltip.isVisible());
    EXPECT_FALSE (tooltip.isWaitingToShowTip());

    tooltip.mouseExit (eventOn (zoomIn));
    EXPECT_FALSE (tooltip.isVisible());
    EXPECT_TRUE (tooltip.getTipShowing().isEmpty());
    EXPECT_FALSE (tooltip.isWaitingToShowTip());
}

// Moving from one tip to the next while a tip shows, or just after, shows the next at once.
TEST_F (TooltipWindowTest, TheNextTipFollowsAtOnce)
{
    ASSERT_TRUE (restUntilShown (zoomIn, "Zoom in"));

    tooltip.mouseExit (eventOn (zoomIn));
    tooltip.mouseEnter (eventOn (zoomOut));
    EXPECT_TRUE (tooltip.isVisible());
    EXPECT_EQ (tooltip.getTipShowing(), "Zoom out");
    EXPECT_FALSE (tooltip.isWaitingToShowTip());
}

// A click hides the tip, and it stays hidden until the pointer moves; the wheel hides it
// until the pointer has rested again.
TEST_F (TooltipWindowTest, AClickOrTheWheelHidesTheTip)
{
    ASSERT_TRUE (restUntilShown (zoomIn, "Zoom in"));

    tooltip.mouseDown (eventOn (zoomIn));
    EXPECT_FALSE (tooltip.isVisible());
    tooltip.mouseUp (eventOn (zoomIn));
    tooltip.mouseMove (eventOn (zoomIn));
    EXPECT_FALSE (tooltip.isWaitingToShowTip());
    EXPECT_FALSE (tooltip.isVisible());

    tooltip.mouseMove (eventOn (zoomIn, { 6.0f, 5.0f }));
    EXPECT_TRUE (tooltip.isWaitingToShowTip());
    ASSERT_TRUE (TestEnvironment::waitUntil ("the tip to come back after the pointer moved", [&]
                                             { return tooltip.isVisible(); }));

    tooltip.mouseWheelMove (eventOn (zoomIn, { 6.0f, 5.0f }), {});
    EXPECT_FALSE (tooltip.isVisible());
    EXPECT_TRUE (tooltip.isWaitingToShowTip());
    EXPECT_TRUE (TestEnvironment::waitUntil ("the tip to come back after the wheel", [&]
                                             { return tooltip.isVisible() && ! tooltip.isWaitingToShowTip(); }));
}
