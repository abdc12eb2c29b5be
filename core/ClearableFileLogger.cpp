#include "core/ClearableFileLogger.h"

#include "core/AppInfo.h"
#include "core/FileReplacement.h"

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

// JUCE's own cut (asked for with a bound of -1 here: none) would put a new file in the
// place of a link and give it the default permissions.
ClearableFileLogger::ClearableFileLogger (const juce::File& file, const juce::String& welcomeMessage, juce::int64 maxInitialFileSizeBytes)
    : juce::FileLogger (cutToLastPart (file, maxInitialFileSizeBytes), welcomeMessage, -1)
{
}

void ClearableFileLogger::logMessage (const juce::String& message) { appendLine (message); }

juce::Result ClearableFileLogger::appendLine (const juce::String& message)
{
    const auto line = message + "\r\n";
    const juce::ScopedLock lock (fileLock);
    return FileReplacement::appendContents (getLogFile(), line.toRawUTF8(), line.getNumBytesAsUTF8());
}

juce::Result ClearableFileLogger::clear()
{
    const juce::ScopedLock lock (fileLock);
    return FileReplacement::replaceContents (getLogFile(), nullptr, 0);
}
