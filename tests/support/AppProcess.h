#pragma once

#include "support/TestEnvironment.h"

#include <optional>

#include <sys/types.h>

/** The real program, started as a child process with a HOME of the test's choosing.

    Its output goes to a file in that HOME; every wait is bounded, and a process still
    running when this object goes is killed.
*/
class AppProcess final
{
public:
    explicit AppProcess (const juce::File& home);
    ~AppProcess();

    /** Starts the program, or a copy of it, through the given command when there is one
        (setpriv, to run it as another user); returns false when it could not be started. */
    bool start (const juce::StringArray& commandPrefix = {}, const juce::File& program = juce::File (TAMBERLO_APP_PATH));

    /** Asks the program to quit as a user's interrupt does (JUCE quits on SIGINT). */
    void requestQuit();

    /** Sends the program a signal. */
    void sendSignal (int signalNumber);

    /** Waits for the program to end; returns its exit code, or -1 when it had not ended in
        time (it is then killed) or ended by a signal. */
    int waitForExit (int timeoutMilliseconds);

    bool isRunning();

    /** The process id while the program runs. */
    pid_t getProcessId() const noexcept { return pid; }

    /** Waits until the program's debug log holds a line that contains the text. */
    testing::AssertionResult waitForLogLine (const juce::String& text, int timeoutMilliseconds = TestEnvironment::defaultTimeoutMs) const;

    /** True while the program runs a thread of this name (the system keeps the first 15
        characters of a name). */
    bool hasThread (const juce::String& name) const;

    /** The bounds of the program's window once it is shown. */
    std::optional<juce::Rectangle<int>> findShownWindow() const;

    /** What the program wrote to stdout and stderr. */
    juce::String getOutput() const;

    /** The reports of sanitizers, JUCE's assertions and its leak detector in the output. */
    juce::StringArray findProblemReports() const;

    /** The program's folder of logs and settings inside this HOME. */
    juce::File getDataFolder() const;
    juce::File getDebugLog() const;
    juce::File getSettingsFile() const;

private:
    juce::File home;
    juce::File outputFile;
    pid_t pid = -1;
    int exitStatus = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppProcess)
};
