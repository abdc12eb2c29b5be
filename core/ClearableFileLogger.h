#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** A log file whose file can be emptied while other threads log to it: the file ends up
    empty or holding only lines logged after the clear, never a line written into a file
    that is half replaced. It opens with a block that names the program and the time, as
    JUCE's file logger does. A file over the size bound at start is cut to its last part
    as JUCE's logger cuts it, but through symbolic links and keeping the file's
    permissions, as every replaced file of the program is.

    Only a regular file is written (see FileReplacement): with a FIFO, a device or a folder
    in its place, nothing is written and nothing waits; the first line that could not be
    logged through the logger's interface is told once on the standard error stream.
*/
class ClearableFileLogger final : public juce::Logger
{
public:
    /** A logger for a file in the program's data folder, opened with the program's name
        and version as its welcome text and cut to the usual size at start. */
    static std::unique_ptr<ClearableFileLogger> createInDataFolder (const juce::String& fileName);

    ClearableFileLogger (const juce::File& file, const juce::String& welcomeMessage, juce::int64 maxInitialFileSizeBytes);

    const juce::File& getLogFile() const noexcept { return logFile; }

    void logMessage (const juce::String& message) override;

    /** Appends the message as one line; the result says why that failed. */
    juce::Result appendLine (const juce::String& message);

    /** Replaces the file by an empty one; the result says why that failed. */
    juce::Result clear();

private:
    const juce::File logFile;
    juce::CriticalSection fileLock;
    std::atomic<bool> problemTold { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearableFileLogger)
};
