#pragma once

#include <juce_core/juce_core.h>

/** Collects every line written to JUCE's logger while it exists, from any thread. */
class LogCapture final : public juce::Logger
{
public:
    LogCapture();
    ~LogCapture() override;

    juce::StringArray getLines() const;
    /** The lines that begin with the given text. */
    juce::StringArray getLinesStartingWith (const juce::String& start) const;
    void clear();

private:
    void logMessage (const juce::String& message) override;

    juce::Logger* previousLogger;
    juce::StringArray lines;
    juce::CriticalSection linesLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogCapture)
};
