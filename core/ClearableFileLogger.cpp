#include "core/ClearableFileLogger.h"

#include "core/AppInfo.h"
#include "core/FileReplacement.h"

std::unique_ptr<ClearableFileLogger> ClearableFileLogger::createInDataFolder (const juce::String& fileName)
{
    return std::make_unique<ClearableFileLogger> (AppInfo::dataFolder().getChildFile (fileName),
                                                  juce::String (AppInfo::name) + " " + AppInfo::version,
                                                  AppInfo::maxInitialLogSizeBytes);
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
    return FileReplacement::replaceContents (getLogFile(), nullptr, 0);
}
