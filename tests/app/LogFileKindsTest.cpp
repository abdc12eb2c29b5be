#include "support/AppProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>

namespace
{
constexpr int exitTimeoutMs = 20000;

bool isFifo (const juce::File& file)
{
    struct stat status
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO (status.st_mode);
}
} // namespace

// The measurements log as a FIFO that nobody reads: the program starts, tells why it
// cannot log, writes nothing into the FIFO and quits normally on SIGTERM.
TEST (LogFileKinds, AMeasurementsLogThatIsAFifoNeitherBlocksTheStartNorTheQuit)
{
    AppProcess app (TestEnvironment::freshHome ("measurements-log-fifo"));
    ASSERT_TRUE (app.getDataFolder().createDirectory().wasOk());
    const auto log = app.getDataFolder().getChildFile ("Tamberlo measurements log.txt");
    ASSERT_EQ (::mkfifo (log.getFullPathName().toRawUTF8(), 0600), 0);

    ASSERT_TRUE (app.start());
    ASSERT_TRUE (app.waitForLogLine ("Measurements log could not be written"));
    ASSERT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start or restart"));

    app.sendSignal (SIGTERM);
    ASSERT_EQ (app.waitForExit (exitTimeoutMs), 0) << app.getOutput();
    EXPECT_TRUE (app.getDebugLog().loadFileAsString().contains ("not a regular file"));
    EXPECT_TRUE (app.getSettingsFile().loadFileAsString().contains ("WindowWidth"));
    EXPECT_TRUE (isFifo (log));
}

// The debug log as a FIFO that nobody reads: the program starts, says once on its error
// stream that it cannot log, and quits normally on SIGTERM.
TEST (LogFileKinds, ADebugLogThatIsAFifoNeitherBlocksTheStartNorTheQuit)
{
    AppProcess app (TestEnvironment::freshHome ("debug-log-fifo"));
    ASSERT_TRUE (app.getDataFolder().createDirectory().wasOk());
    ASSERT_EQ (::mkfifo (app.getDebugLog().getFullPathName().toRawUTF8(), 0600), 0);

    ASSERT_TRUE (app.start());
    ASSERT_TRUE (TestEnvironment::waitUntil ("the program's window shown", [&]
                                             { return app.findShownWindow().has_value(); }));
    ASSERT_TRUE (TestEnvironment::waitUntil ("the program to say that its debug log cannot be written", [&]
                                             { return app.getOutput().contains ("could not be written"); }));

    app.sendSignal (SIGTERM);
    ASSERT_EQ (app.waitForExit (exitTimeoutMs), 0) << app.getOutput();
    EXPECT_EQ (app.getOutput().indexOf ("could not be written"), app.getOutput().lastIndexOf ("could not be written")) << "told once";
    EXPECT_TRUE (app.getSettingsFile().loadFileAsString().contains ("WindowWidth"));
    EXPECT_TRUE (isFifo (app.getDebugLog()));
}
