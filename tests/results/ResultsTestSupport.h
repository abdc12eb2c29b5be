#pragma once

#include "core/AppInfo.h"
#include "core/ClearableFileLogger.h"
#include "core/FileReplacement.h"
#include "engine/RtlResult.h"
#include "results/LogTableData.h"
#include "support/TestEnvironment.h"
#include "support/TestRecord.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

/** Makes a node of the null device at the path, for a test of what the program does with
    a device in a file's place; never a link to the system's own device, which a faulty
    save would replace. Only the superuser may make one: false for anyone else. */
inline bool makeNullDeviceNode (const juce::File& path)
{
    return ::geteuid() == 0 && ::mknod (path.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;
}

/** Sets the process's local time zone for the life of the object (POSIX TZ rules, so no
    time zone database is needed). */
class ScopedTimeZone final
{
public:
    explicit ScopedTimeZone (const char* zone)
    {
        if (const auto* previous = std::getenv ("TZ"))
            previousZone = previous;

        ::setenv ("TZ", zone, 1);
        ::tzset();
    }

    ~ScopedTimeZone()
    {
        if (previousZone.has_value())
            ::setenv ("TZ", previousZone->c_str(), 1);
        else
            ::unsetenv ("TZ");

        ::tzset();
    }

private:
    std::optional<std::string> previousZone;

    JUCE_DECLARE_NON_COPYABLE (ScopedTimeZone)
};

/** The C library's own reckoning of a UTC time, which reaches every year: milliseconds
    since 1970 for the given UTC fields. */
inline juce::int64 utcMillis (int year, int month, int day, int hours, int minutes, int seconds, int millis)
{
    std::tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hours;
    fields.tm_min = minutes;
    fields.tm_sec = seconds;
    return (juce::int64)::timegm (&fields) * 1000 + millis;
}

/** A fresh folder inside the test program's temporary home, removed afterwards. */
class ScratchFolder final
{
public:
    ScratchFolder()
        : folder (TestEnvironment::getHome().getChildFile ("results-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File archive() const { return file ("Log table data archive.xml"); }
    juce::Array<juce::File> files() const { return folder.findChildFiles (juce::File::findFiles, false); }

    /** Every file in the folder but the archive: what was kept aside. */
    juce::Array<juce::File> keptCopies() const
    {
        auto copies = files();
        copies.removeFirstMatchingValue (archive());
        return copies;
    }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};

/** Waits until the log has read its archive, as the program does while its window shows. */
inline testing::AssertionResult waitUntilLoaded (const LogTableData& log)
{
    return TestEnvironment::waitUntil ("the results log to read its archive", [&log]
                                       { return log.isLoaded(); });
}

/** The measurements log in the data folder, opened as the program opens it at each start. */
inline std::unique_ptr<ClearableFileLogger> openMeasurementsLog()
{
    return ClearableFileLogger::createInDataFolder (AppInfo::measurementsLogFileName);
}

/** A results log over the archive, once it has read it. */
inline std::unique_ptr<LogTableData> loadLog (const juce::File& archive)
{
    auto log = std::make_unique<LogTableData> (archive);
    EXPECT_TRUE (waitUntilLoaded (*log));
    return log;
}

/** A record with every field set to something other than its default. */
inline RtlResult makeFullResult()
{
    RtlResult r;
    r.dateTime = juce::Time (2024, 2, 3, 9, 5, 7, 512, true);
    r.deviceTypeName = "ASIO";
    r.deviceName = "Studio \"A\", desk 2";
    r.measurementType = 2;
    r.sampleRateHz = 44100.0;
    r.bufferSizeSamples = 128;
    r.deviceInputLatencySamples = 100;
    r.deviceOutputLatencySamples = 20;
    r.coreAudioDeviceInputLatency = 11;
    r.coreAudioDeviceOutputLatency = 12;
    r.coreAudioInputSafetyOffset = 13;
    r.coreAudioOutputSafetyOffset = 14;
    r.coreAudioInputBufferFrameSize = 15;
    r.coreAudioOutputBufferFrameSize = 16;
    r.coreAudioInputStreamLatency = 17;
    r.coreAudioOutputStreamLatency = 18;
    r.latencySamples = 441;
    r.returnLevelDb = -6.2f;
    r.noiseFloorDb = -96.04f;
    r.correlationFactor = 47.8f;
    r.validMeasurement = true;
    r.deviceRestarted = true;
    r.deviceStopped = true;
    r.deviceError = true;
    r.numInputs = 2;
    r.numOutputs = 4;
    r.activeInput = "in_2";
    r.bitDepth = 24;
    r.xRunOccurred = true;
    r.suspectResult = true;
    r.extendedMode = true;
    r.notes = "Line 1\nLine \"2\", <b> & more";
    return r;
}

/** The full result, made at minute number of the log, with that latency; every seventh
    carries a note outside ASCII, which takes more bytes in the archive. */
inline RtlResult makeNumberedResult (int number)
{
    auto r = makeFullResult();
    r.dateTime = juce::Time (1600000000000LL + (juce::int64) number * 60000);
    r.latencySamples = number;
    r.notes = number % 7 == 0 ? juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x84\x96 ") + juce::String (number) : juce::String();
    return r;
}

/** A snapshot of that many numbered results, newest first. */
inline ArchiveSnapshot makeNumberedSnapshot (int numRows)
{
    ArchiveSnapshot snapshot;
    snapshot.rows.reserve ((size_t) numRows);

    for (int number = numRows; --number >= 0;)
        snapshot.rows.push_back (std::make_shared<const RtlResult> (makeNumberedResult (number)));

    return snapshot;
}

/** Writes an archive of that many numbered results, newest first, in the program's own
    form, as years of use leave it. */
inline void writeLargeArchive (const juce::File& archive, int numRows)
{
    const auto snapshot = makeNumberedSnapshot (numRows);
    ArchiveSaver::Progress progress { 0 };
    archive.getParentDirectory().createDirectory();
    FileReplacement::replaceContents (archive, [&snapshot, &progress] (const FileReplacement::Output& output)
                                      { LogTableData::writeArchiveText (snapshot, progress, output); });
}
