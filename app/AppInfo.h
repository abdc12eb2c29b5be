#pragma once

#include <juce_core/juce_core.h>

/** The program's fixed name and version, and the folder of its own files. */
namespace AppInfo
{
inline constexpr const char* name = "Tamberlo";
inline constexpr const char* version = "1.0.8";

/** A log file larger than this at start is cut to its last part of this size. */
inline constexpr juce::int64 maxInitialLogSizeBytes = 10 * 1024 * 1024;

/** The folder named after the program inside the user's application-data folder:
    it holds the logs, the settings and the results archive. */
inline juce::File dataFolder()
{
    return juce::FileLogger::getSystemLogFileFolder().getChildFile (name);
}
} // namespace AppInfo
