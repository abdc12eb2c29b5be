#pragma once

#include "core/FileReplacement.h"
#include "results/LogTableData.h"

#include <benchmark/benchmark.h>

/** Results of many kinds of devices and settings, every fifth with a note that needs escaping. */
inline RtlResult makeBenchmarkResult (int number)
{
    RtlResult r;
    r.dateTime = juce::Time (1700000000000LL + number * 61000LL);
    r.deviceTypeName = number % 3 == 0 ? "ASIO" : "Windows Audio";
    r.deviceName = "Interface " + juce::String (number % 7);
    r.sampleRateHz = number % 2 == 0 ? 48000.0 : 44100.0;
    r.bufferSizeSamples = 64 << (number % 4);
    r.deviceInputLatencySamples = 100 + number % 50;
    r.deviceOutputLatencySamples = 120 + number % 40;
    r.latencySamples = 300 + number % 200;
    r.returnLevelDb = -6.2f - (float) (number % 10);
    r.noiseFloorDb = -96.3f + (float) (number % 20);
    r.correlationFactor = 47.8f;
    r.validMeasurement = true;
    r.numInputs = 2;
    r.numOutputs = 2;
    r.activeInput = "Input 1";
    r.bitDepth = 24;
    r.notes = number % 5 == 0 ? "Loopback cable, \"short\" & direct" : "";
    return r;
}

/** A snapshot of that many rows, newest first. */
inline ArchiveSnapshot makeBenchmarkSnapshot (int numRows)
{
    ArchiveSnapshot snapshot;
    snapshot.rows.reserve ((size_t) numRows);

    for (int i = numRows; --i >= 0;)
        snapshot.rows.push_back (std::make_shared<const RtlResult> (makeBenchmarkResult (i)));

    return snapshot;
}

/** A temporary folder with an archive of the given number of rows, newest first, written
    in one go (adding them one by one would save the growing archive every time). The
    archive goes to a temporary folder, never to the user's own. */
class BenchmarkArchive final
{
public:
    explicit BenchmarkArchive (int numRows)
    {
        folder.createDirectory();
        const auto snapshot = makeBenchmarkSnapshot (numRows);
        ArchiveSaver::Progress progress { 0 };
        FileReplacement::replaceContents (getFile(), [&snapshot, &progress] (const FileReplacement::Output& output)
                                          { LogTableData::writeArchiveText (snapshot, progress, output); });
    }

    ~BenchmarkArchive() { folder.deleteRecursively(); }

    juce::File getFile() const { return folder.getChildFile ("Log table data archive.xml"); }

private:
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tamberlo-benchmark-" + juce::Uuid().toString()) };

    JUCE_DECLARE_NON_COPYABLE (BenchmarkArchive)
};

/** Runs the message loop until the log has taken in all of its archive's rows. */
inline void takeInWholeArchive (const LogTableData& data)
{
    while (! data.isLoaded())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** The sizes of log that the benchmarks of the results log run at. */
inline void logSizes (benchmark::internal::Benchmark* benchmark)
{
    for (const auto rows : { 1000, 10000, 100000, 200000 })
        benchmark->Arg (rows);

    benchmark->Unit (benchmark::kMillisecond);
}
