#include "support/AppProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
constexpr int exitTimeoutMs = 20000;
const juce::String asteriskLine = juce::String::repeatedString ("*", 58);

juce::File freshHome (const juce::String& name)
{
    auto home = TestEnvironment::getHome().getChildFile (name);
    home.deleteRecursively();
    home.createDirectory();
    return home;
}

bool waitForLogLine (const AppProcess& app, const juce::String& text)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 15000;

    while (! app.getDebugLog().loadFileAsString().contains (text))
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (10);
    }

    return true;
}

/** Reports of sanitizers, JUCE's assertions and its leak detector in the program's output. */
void expectCleanOutput (const AppProcess& app)
{
    const auto output = app.getOutput();

    for (auto* report : { "AddressSanitizer", "LeakSanitizer", "runtime error", "JUCE Assertion failure", "Leaked objects" })
        EXPECT_FALSE (output.contains (report)) << output;
}

juce::StringArray nonEmptyLines (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

TEST (Application, StartAndQuitWriteTheDebugLogsOpeningAndClosingBlocks)
{
    AppProcess app (freshHome ("start-and-quit"));
    ASSERT_TRUE (app.start());
    ASSERT_TRUE (waitForLogLine (app, "Log started: "));
    juce::Thread::sleep (500);

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (exitTimeoutMs), 0);
    expectCleanOutput (app);

    EXPECT_TRUE (app.getDataFolder().isDirectory());
    const auto lines = nonEmptyLines (app.getDebugLog());
    ASSERT_GE (lines.size(), 5);
    EXPECT_EQ (lines[0], asteriskLine);
    EXPECT_EQ (lines[1], "Tamberlo 1.0.8");
    EXPECT_TRUE (lines[2].startsWith ("Log started: "));
    EXPECT_EQ (lines[lines.size() - 2], "Shutting down app");
    EXPECT_EQ (lines[lines.size() - 1], asteriskLine);
    EXPECT_TRUE (app.getDebugLog().loadFileAsString().endsWith (asteriskLine + "\n\n\r\n"));
}

TEST (Application, SecondStartEndsAtOnceAndLeavesTheLogUnchanged)
{
    const auto home = freshHome ("second-start");
    AppProcess first (home);
    ASSERT_TRUE (first.start());
    // Once its audio device is open, the first instance has made every file it makes at start.
    ASSERT_TRUE (waitForLogLine (first, "RTL: Audio Device about to start or restart"));
    const auto logBefore = first.getDebugLog().loadFileAsString();
    const auto filesBefore = first.getDataFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size();

    AppProcess second (home);
    ASSERT_TRUE (second.start());
    EXPECT_EQ (second.waitForExit (exitTimeoutMs), 0);
    expectCleanOutput (second);

    EXPECT_TRUE (first.isRunning());
    EXPECT_EQ (first.getDebugLog().loadFileAsString(), logBefore);
    EXPECT_EQ (first.getDataFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), filesBefore);

    first.requestQuit();
    EXPECT_EQ (first.waitForExit (exitTimeoutMs), 0);
}

TEST (Application, OversizedDebugLogIsCutToItsLastTenMebibytes)
{
    constexpr juce::int64 limit = 10485760;
    const auto home = freshHome ("oversized-log");
    AppProcess app (home);
    app.getDataFolder().createDirectory();

    // 11 MiB of 64-byte lines and a last line of 63 bytes, so that the cut falls on a line
    // end and keeps exactly the last 10 MiB.
    juce::MemoryOutputStream content;
    for (int i = 0; content.getDataSize() < (size_t) (limit + 1024 * 1024); ++i)
        content << juce::String (i).paddedLeft ('0', 63) << "\n";
    content << juce::String::repeatedString ("x", 62) << "\n";
    const auto original = content.toString();
    ASSERT_TRUE (app.getDebugLog().replaceWithText (original, false, false, "\n"));

    ASSERT_TRUE (app.start());
    ASSERT_TRUE (waitForLogLine (app, "Log started: "));
    app.requestQuit();
    ASSERT_EQ (app.waitForExit (exitTimeoutMs), 0);

    const auto log = app.getDebugLog().loadFileAsString();
    const auto kept = original.substring ((int) (original.length() - limit));
    EXPECT_TRUE (log.startsWith (kept));
    EXPECT_TRUE (log.substring (kept.length()).startsWith ("\r\n" + asteriskLine + "\r\nTamberlo 1.0.8\r\n"));

    // A log within the limit stays whole.
    const auto smallLog = original.substring (0, 100000);
    ASSERT_TRUE (app.getDebugLog().replaceWithText (smallLog, false, false, "\n"));
    AppProcess again (home);
    ASSERT_TRUE (again.start());
    ASSERT_TRUE (waitForLogLine (again, "Log started: "));
    again.requestQuit();
    ASSERT_EQ (again.waitForExit (exitTimeoutMs), 0);
    EXPECT_TRUE (again.getDebugLog().loadFileAsString().startsWith (smallLog + "\r\n" + asteriskLine));
}

TEST (Application, QuitDuringStartUpNeverCrashesOrHangs)
{
    for (int round = 0; round < 3; ++round)
    {
        for (auto delayMs : { 0, 5, 10, 15, 30, 50, 100, 250, 500, 2000 })
        {
            SCOPED_TRACE ("quit after " + juce::String (delayMs) + " ms, round " + juce::String (round));
            AppProcess app (freshHome ("early-quit"));
            ASSERT_TRUE (app.start());
            // JUCE handles the interrupt from the moment its message loop exists, which is
            // before the debug log opens.
            ASSERT_TRUE (waitForLogLine (app, "Log started: "));
            juce::Thread::sleep (delayMs);
            app.requestQuit();
            EXPECT_EQ (app.waitForExit (exitTimeoutMs), 0);
            expectCleanOutput (app);
        }
    }
}
