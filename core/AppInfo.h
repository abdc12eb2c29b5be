#pragma once

#include <juce_core/juce_core.h>

/** The program's fixed name and version, and the folder of its own files.

    The name and the version come from the build (the project's name and version in
    CMakeLists.txt), which is the one place they are written. */
namespace AppInfo
{
inline constexpr const char* name = JUCE_APPLICATION_NAME_STRING;
inline constexpr const char* version = JUCE_APPLICATION_VERSION_STRING;

/** A log file larger than this at start is cut to its last part of this size. */
inline constexpr juce::int64 maxInitialLogSizeBytes = juce::int64 { 10 } * 1024 * 1024;

/** The folder named after the program inside the user's application-data folder:
    it holds the logs, the settings and the results archive. */
inline juce::File dataFolder()
{
    return juce::FileLogger::getSystemLogFileFolder().getChildFile (name);
}
} // namespace AppInfo
