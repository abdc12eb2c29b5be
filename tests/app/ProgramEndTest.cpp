#include "app/ProgramEnd.h"
#include "core/ClearableFileLogger.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/wait.h>

namespace
{
const juce::String closingLines = "Shutting down app\r\n**********************************************************\n\n\r\n";

struct CutEnd
{
    ProgramEnd::ExitCode code;
    const char* skipped;
};

/** A debug log in the test's HOME, with its opening block written. */
std::unique_ptr<ClearableFileLogger> makeDebugLog (const juce::String& name)
{
    return std::make_unique<ClearableFileLogger> (TestEnvironment::getHome().getChildFile (name), "Tamberlo test", 0);
}
} // namespace

// Each end that skips part of the shutdown exits with a code of its own, after a line that
// says why and what it skips, and the closing lines.
TEST (ProgramEnd, AnEndCutShortSaysWhatItSkipsAndExitsWithItsOwnCode)
{
    const CutEnd cases[] = {
        { ProgramEnd::ExitCode::messageThreadStuck, "the whole shutdown: the archive's last save, the window's state and the audio device's close" },
        { ProgramEnd::ExitCode::startupStuck, "the audio device's close" },
        { ProgramEnd::ExitCode::deviceCloseStuck, "the end of the audio device's close" },
        { ProgramEnd::ExitCode::archiveSaveStalled, "the archive's last save and the audio device's close" },
        { ProgramEnd::ExitCode::displayLost, "the window's close, which needs the display" },
    };

    for (const auto& c : cases)
    {
        const auto code = (int) c.code;
        SCOPED_TRACE ("exit code " + juce::String (code));
        const auto debugLog = makeDebugLog ("end-" + juce::String (code) + ".txt");
        const auto before = debugLog->getLogFile().loadFileAsString();
        ProgramEnd end;
        end.setDebugLog (debugLog.get());

        EXPECT_EXIT (end.endNow (c.code, "a reason"), testing::ExitedWithCode (code), "");

        EXPECT_EQ (debugLog->getLogFile().loadFileAsString(),
                   before + "Program ends without a full shutdown (exit code " + juce::String (code) + "): a reason; skipped: " + c.skipped + "\r\n"
                       + closingLines);
    }
}

// The watchdog and a message thread that comes back late may end the program at once: one
// of them writes its lines, whole and once, and the process ends with its code.
TEST (ProgramEnd, TwoThreadsEndingAtOnceWriteOneEnd)
{
    const auto debugLog = makeDebugLog ("two-ends.txt");
    const auto before = debugLog->getLogFile().loadFileAsString();
    ProgramEnd end;
    end.setDebugLog (debugLog.get());

    const auto endedByEither = [] (int status)
    {
        return WIFEXITED (status) && (WEXITSTATUS (status) == (int) ProgramEnd::ExitCode::messageThreadStuck || WEXITSTATUS (status) == (int) ProgramEnd::ExitCode::startupStuck);
    };

    EXPECT_EXIT (
        {
            // Both set off together, so that each finds the other inside the end.
            std::atomic<int> waiting { 2 };
            const auto setOff = [&]
            {
                --waiting;
                while (waiting.load() > 0)
                {
                }
            };
            std::thread watchdog ([&]
                                  {
                                      setOff();
                                      end.endNow (ProgramEnd::ExitCode::messageThreadStuck, "the watchdog's reason"); });
            setOff();
            end.endNow (ProgramEnd::ExitCode::startupStuck, "the message thread's reason");
        },
        endedByEither,
        "");

    const auto written = debugLog->getLogFile().loadFileAsString().substring (before.length());
    const auto watchdogEnd = "Program ends without a full shutdown (exit code 2): the watchdog's reason; skipped: the whole shutdown: the "
                             "archive's last save, the window's state and the audio device's close\r\n"
                             + closingLines;
    const auto messageThreadEnd = "Program ends without a full shutdown (exit code 3): the message thread's reason; skipped: the audio "
                                  "device's close\r\n"
                                  + closingLines;
    EXPECT_TRUE (written == watchdogEnd || written == messageThreadEnd) << written;
}
