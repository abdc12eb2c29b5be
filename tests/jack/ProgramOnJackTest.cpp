#include "support/AppProcess.h"
#include "support/TestEnvironment.h"
#include "tests/jack/ChildProcesses.h"
#include "tests/jack/JackServer.h"

#include <gtest/gtest.h>

namespace
{
bool programPortsExist()
{
    const auto ports = ChildProcesses::runAndRead ({ "jack_lsp" }, 5000);
    return ports.contains ("Tamberlo:in_1") && ports.contains ("Tamberlo:out_1");
}
} // namespace

// With a JACK server running and no sound card, the program opens JACK at start, and
// quitting it at any moment of its start leaves nothing behind.
TEST (ProgramOnJack, OpensTheJackDeviceAtStartAndQuitsCleanly)
{
    JackServer server ("tamberlo-test-program", 48000, 256);
    ASSERT_TRUE (server.isRunning());

    {
        AppProcess app (TestEnvironment::getHome().getChildFile ("jack-start"));
        ASSERT_TRUE (app.start());
        EXPECT_TRUE (TestEnvironment::waitUntil (programPortsExist, 15000));
        app.requestQuit();
        EXPECT_EQ (app.waitForExit (20000), 0) << app.getOutput();
    }

    EXPECT_TRUE (TestEnvironment::waitUntil ([]
                                             { return ! programPortsExist(); },
                                             5000));

    for (auto delayMs : { 50, 500, 2000 })
    {
        SCOPED_TRACE (delayMs);
        auto home = TestEnvironment::getHome().getChildFile ("jack-quit-" + juce::String (delayMs));
        AppProcess app (home);
        ASSERT_TRUE (app.start());
        ASSERT_TRUE (TestEnvironment::waitUntil ([&]
                                                 { return app.getDebugLog().loadFileAsString().contains ("Log started: "); },
                                                 15000));
        juce::Thread::sleep (delayMs);
        app.requestQuit();
        EXPECT_EQ (app.waitForExit (20000), 0) << app.getOutput();
        EXPECT_TRUE (app.getDebugLog().loadFileAsString().contains ("Shutting down app"));
    }
}
