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

//==============================================================================
// The names of the files that the program keeps in its data folder. Written once here,
// because the clean-up of leftovers at start lists them too.

inline const juce::String debugLogFileName = juce::String (name) + " application log.txt";
inline const juce::String measurementsLogFileName = juce::String (name) + " measurements log.txt";
inline constexpr const char* archiveFileName = "Log table data archive.xml";
/** Held while the program runs, so that a second copy of it does not start. */
inline constexpr const char* instanceLockFileName = ".instance.lock";
inline constexpr const char* settingsFileSuffix = ".settings";
inline const juce::String settingsFileName = juce::String (name) + settingsFileSuffix;

/** The name of a CSV export of the table made at that time: one a minute at most. */
inline juce::String exportFileName (juce::Time when)
{
    return juce::File::createLegalFileName (when.formatted (juce::String (name) + " Results %Y%m%d_%H%M.csv"));
}

/** Matches the name of every export. */
inline const juce::String exportFileWildcard = juce::String (name) + " Results ????????_????.csv";
} // namespace AppInfo
