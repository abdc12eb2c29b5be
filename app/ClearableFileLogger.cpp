/*
 * Wraps JUCE's FileLogger so that every logged line and every clear take the same lock. A clear
 * therefore replaces the file while no line is being written, and lines logged after it go to the
 * new, empty file.
 */
#include "app/ClearableFileLogger.h"

#include "results/FileReplacement.h"

std::unique_ptr<ClearableFileLogger> ClearableFileLogger::createDefaultAppLogger (const juce::String& subFolderName,
                                                                                  const juce::String& fileName,
                                                                                  const juce::String& welcomeMessage,
                                                                                  juce::int64 maxInitialFileSizeBytes)
{
    // The file is <system log folder>/<subFolderName>/<fileName>; FileLogger cuts a larger file to
    // its last maxInitialFileSizeBytes when it opens it.
    const auto file = juce::FileLogger::getSystemLogFileFolder().getChildFile (subFolderName).getChildFile (fileName);
    return std::make_unique<ClearableFileLogger> (file, welcomeMessage, maxInitialFileSizeBytes);
}

ClearableFileLogger::ClearableFileLogger (const juce::File& file, const juce::String& welcomeMessage, juce::int64 maxInitialFileSizeBytes)
    : juce::FileLogger (file, welcomeMessage, maxInitialFileSizeBytes)
{
}

void ClearableFileLogger::logMessage (const juce::String& message)
{
    const juce::ScopedLock lock (fileLock);
    juce::FileLogger::logMessage (message);
}

juce::Result ClearableFileLogger::clear()
{
    const juce::ScopedLock lock (fileLock);
    // Passing no bytes with a size of 0 gives the replacement no contents.
    return FileReplacement::replaceContents (getLogFile(), nullptr, 0);
}
