#include "support/AppProcess.h"
#include "support/TestEnvironment.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

namespace
{
/** A close that was lost left the program running in about every other start: enough
    starts that a lost one shows. */
constexpr int numStarts = 10;
} // namespace

// A user who closes the window the moment the window manager lists it (from a task bar or a
// window list) ends the program in order every time. The close often reaches the program while its start-up still asks the
// X server things, so it comes in among the replies and no later event follows it.
TEST (CloseAtOnce, AWindowClosedTheMomentItShowsEndsTheProgramInOrder)
{
    VirtualScreen screen (1280, 1024, true);
    ASSERT_TRUE (screen.getDisplayName().isNotEmpty()) << "no X server: " << screen.getStartProblem();

    for (int start = 0; start < numStarts; ++start)
    {
        SCOPED_TRACE ("start " + std::to_string (start + 1) + " of " + std::to_string (numStarts));
        AppProcess app (TestEnvironment::getHome().getChildFile ("close-at-once-" + juce::String (start)));
        ASSERT_TRUE (app.start ({ "env", "DISPLAY=" + screen.getDisplayName() }));

        unsigned long window = 0;
        ASSERT_TRUE (TestEnvironment::waitUntil (
            "the window in the window manager's list", [&]
            {
                window = screen.findListedWindow ("Tamberlo");
                return window != 0 || ! app.isRunning(); }))
            << app.getOutput();
        ASSERT_NE (window, 0u) << "the program ended before its window was listed\n"
                               << app.getOutput();

        screen.closeThroughWindowManager (window);
        // Every start is tried, so that a failure tells in how many of them the close was lost.
        const auto exitCode = app.waitForExit (TestEnvironment::defaultTimeoutMs);
        EXPECT_EQ (exitCode, 0) << "the program did not end after its window's close\n"
                                << app.getOutput() << app.getDebugLog().loadFileAsString();

        if (exitCode != 0)
            continue;

        EXPECT_TRUE (app.findProblemReports().isEmpty()) << app.getOutput();

        juce::StringArray lines;
        lines.addLines (app.getDebugLog().loadFileAsString());
        lines.removeEmptyStrings();
        ASSERT_GE (lines.size(), 2) << app.getDebugLog().loadFileAsString();
        EXPECT_EQ (lines[lines.size() - 2], "Shutting down app");
        EXPECT_EQ (lines[lines.size() - 1], juce::String::repeatedString ("*", 58));
    }
}
