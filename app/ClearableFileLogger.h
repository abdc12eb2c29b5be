#pragma once

#include <juce_core/juce_core.h>

/** A file logger whose file can be emptied while other threads log to it: the file ends up
    empty or holding only lines logged after the clear, never a line written into a file
    that is half replaced. */
class ClearableFileLogger final : public juce::FileLogger
{
public:
    /** A logger for a file in a sub-folder of the system's log folder, as
        juce::FileLogger::createDefaultAppLogger places it. */
    static std::unique_ptr<ClearableFileLogger> createDefaultAppLogger (const juce::String& subFolderName,
                                                                        const juce::String& fileName,
                                                                        const juce::String& welcomeMessage,
                                                                        juce::int64 maxInitialFileSizeBytes);

    ClearableFileLogger (const juce::File& file, const juce::String& welcomeMessage, juce::int64 maxInitialFileSizeBytes);

    void logMessage (const juce::String& message) override;

    /** Replaces the file by an empty one; the result says why that failed. */
    juce::Result clear();

private:
    juce::CriticalSection fileLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearableFileLogger)
};
