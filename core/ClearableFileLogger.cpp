#include "core/ClearableFileLogger.h"

#include "core/AppInfo.h"
#include "core/FileReplacement.h"

#include <iostream>

namespace
{
/** Cuts a file larger than the bound to the part of its last maxBytes bytes that starts
    at a line end, and hands the file on; a file that cannot be read stays as it is. */
juce::File cutToLastPart (const juce::File& file, juce::int64 maxBytes)
{
    const auto target = FileReplacement::followSymbolicLinks (file);
    const auto size = target.getSize();

    if (maxBytes <= 0 || size <= maxBytes)
        return file;

    juce::FileInputStream in (target);

    if (! in.openedOk() || ! in.setPosition (size - maxBytes))
        return file;

    juce::MemoryBlock lastPart;
    in.readIntoMemoryBlock (lastPart);
    const auto* bytes = static_cast<const char*> (lastPart.getData());

    size_t lineEnd = 0;

    while (lineEnd < lastPart.getSize() && bytes[lineEnd] != 0 && bytes[lineEnd] != '\n' && bytes[lineEnd] != '\r')
        ++lineEnd;

    if (lineEnd < lastPart.getSize() && bytes[lineEnd] != 0)
        FileReplacement::replaceContents (target, bytes + lineEnd, lastPart.getSize() - lineEnd);

    return file;
}
} // namespace

std::unique_ptr<ClearableFileLogger> ClearableFileLogger::createInDataFolder (const juce::String& fileName)
{
    return std::make_unique<ClearableFileLogger> (AppInfo::dataFolder().getChildFile (fileName),
                                                  juce::String (AppInfo::name) + " " + AppInfo::version,
                                                  AppInfo::maxInitialLogSizeBytes);
}

// JUCE's file logger would write its opening block into whatever the path names, a
// device included, and put a new file in the place of a link when it cuts the file.
ClearableFileLogger::ClearableFileLogger (const juce::File& file, const juce::String& welcomeMessage, juce::int64 maxInitialFileSizeBytes)
    : logFile (cutToLastPart (file, maxInitialFileSizeBytes))
{
    logFile.getParentDirectory().createDirectory();

    juce::String welcome;
    welcome << juce::newLine << juce::String::repeatedString ("*", 58) << juce::newLine << welcomeMessage << juce::newLine
            << "Log started: " << juce::Time::getCurrentTime().toString (true, true) << juce::newLine;
    appendLine (welcome);
}

void ClearableFileLogger::logMessage (const juce::String& message)
{
    if (const auto written = appendLine (message); written.failed() && ! problemTold.exchange (true))
        std::cerr << "The log \"" << logFile.getFullPathName() << "\" could not be written, " << written.getErrorMessage()
                  << ". Its lines are left out; this is told once." << std::endl;
}

juce::Result ClearableFileLogger::appendLine (const juce::String& message)
{
    const auto line = message + "\r\n";
    const juce::ScopedLock lock (fileLock);
    return FileReplacement::appendContents (logFile, line.toRawUTF8(), line.getNumBytesAsUTF8());
}

juce::Result ClearableFileLogger::clear()
{
    const juce::ScopedLock lock (fileLock);
    return FileReplacement::replaceContents (logFile, nullptr, 0);
}
