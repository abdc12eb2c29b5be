#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** Starting, waiting for and stopping helper programs by process id, with every wait
    bounded. Their output goes to /dev/null. Each is killed when the test process ends,
    whether or not the test stopped it. Start them from a thread that outlives them: the
    kill comes when the starting thread ends. */
namespace ChildProcesses
{
/** Starts a program found on the PATH; returns its process id, or -1. Its standard output
    goes to the output file, or to /dev/null; its standard error to the error file, or to
    /dev/null. Given the same file for both, the two share it. */
pid_t start (const juce::StringArray& arguments, const juce::File& outputFile = {}, const juce::File& errorFile = {});

/** Waits for a process to end; returns its exit code, or -1 when it did not end in time
    (it is then still running). */
int waitForExit (pid_t pid, int timeoutMs);

/** True once the process has ended; it stays to be waited for. */
bool hasEnded (pid_t pid);

/** Runs a program to its end; returns its exit code, or -1 (it is then stopped). */
int run (const juce::StringArray& arguments, int timeoutMs);

/** Runs a program to its end and returns what it printed; empty when it failed. */
juce::String runAndRead (const juce::StringArray& arguments, int timeoutMs);

/** Asks a process to end, and kills it when it has not ended in time. */
void stop (pid_t pid, int timeoutMs);
} // namespace ChildProcesses
