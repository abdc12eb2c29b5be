#include "support/TestEnvironment.h"
#include "support/TimerThreadSleep.h"

#include <gtest/gtest.h>

namespace
{
class CountedPaints final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        ++numPaints;
        g.fillAll (juce::Colours::darkgrey);
    }

    int numPaints = 0;
};
} // namespace

// A window repaints from a timer at the display's refresh rate: once nothing is left to
// paint the timer stops, so an idle window wakes nobody, and a repaint starts it again.
TEST (IdleProgram, AnIdleWindowStopsItsRepaintTimerAndARepaintStartsIt)
{
    CountedPaints window;
    window.setSize (200, 150);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (TestEnvironment::waitUntil ("the window's first paint", [&]
                                             { return window.numPaints > 0; }));
    EXPECT_TRUE (TimerThreadSleep::waitForQuiet ("a painted window left alone"));

    const auto paintsBefore = window.numPaints;
    window.repaint();
    EXPECT_TRUE (TestEnvironment::waitUntil ("the repaint asked for while the timer slept", [&]
                                             { return window.numPaints > paintsBefore; }));
    EXPECT_TRUE (TimerThreadSleep::waitForQuiet ("the window left alone after its repaint"));
}

// While a global mouse listener exists (every text editor registers one), the desktop looks
// up the pointer's position from a timer: once the pointer rests, it stops looking.
TEST (IdleProgram, TheDesktopStopsAskingForThePointerOnceItRests)
{
    juce::MouseListener listener;
    juce::Desktop::getInstance().addGlobalMouseListener (&listener);
    EXPECT_TRUE (TimerThreadSleep::waitForQuiet ("a global mouse listener and the pointer at rest"));
    juce::Desktop::getInstance().removeGlobalMouseListener (&listener);
}
