/*
 * Installs itself as JUCE's current logger for its lifetime and restores the previous logger when
 * destroyed. Each logged message is appended under a lock, so any thread can log while a test
 * reads copies.
 */
#include "support/LogCapture.h"

LogCapture::LogCapture() : previousLogger (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

LogCapture::~LogCapture()
{
    juce::Logger::setCurrentLogger (previousLogger);
}

juce::StringArray LogCapture::getLines() const
{
    const juce::ScopedLock sl (linesLock);
    return lines;
}

juce::StringArray LogCapture::getLinesStartingWith (const juce::String& start) const
{
    juce::StringArray matching;

    // The loop runs over a copy taken under the lock, so no lock is held while matching.
    for (const auto& line : getLines())
        if (line.startsWith (start))
            matching.add (line);

    return matching;
}

void LogCapture::clear()
{
    const juce::ScopedLock sl (linesLock);
    lines.clear();
}

void LogCapture::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (linesLock);
    lines.add (message);
}
