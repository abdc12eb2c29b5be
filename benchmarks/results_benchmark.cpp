// How long the results log takes to take one more result and to load, at 100, 1 000 and
// 10 000 rows. The archive goes to a temporary folder, never to the user's own.

#include "results/LogTableData.h"

#include <benchmark/benchmark.h>

namespace
{
RtlResult makeResult (int number)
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

/** A temporary folder with an archive of the given number of rows, newest first, written
    in one go (adding them one by one would save the growing archive every time). */
class ArchiveOnDisk
{
public:
    explicit ArchiveOnDisk (int numRows)
    {
        folder.createDirectory();

        auto rows = std::make_unique<juce::XmlElement> ("ROWS");

        for (int i = 0; i < numRows; ++i)
            rows->prependChildElement (LogTableData::createXmlForResult (makeResult (i)).release());

        juce::XmlElement root ("Log_Table_Data_Archive");
        root.createNewChildElement ("TABLE_HEADER")->setAttribute ("state", "");
        root.addChildElement (rows.release());
        root.writeTo (getFile());
    }

    ~ArchiveOnDisk() { folder.deleteRecursively(); }

    juce::File getFile() const { return folder.getChildFile ("Log table data archive.xml"); }

private:
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tamberlo-benchmark-" + juce::Uuid().toString()) };
};

/** Appends, sorts and saves one result; the row is taken out again outside the timing. */
void addResult (benchmark::State& state)
{
    const ArchiveOnDisk archive ((int) state.range (0));
    LogTableData data (archive.getFile());
    data.sortRows (0, false);
    int number = (int) state.range (0);

    for (auto _ : state)
    {
        data.addResult (makeResult (number++));

        state.PauseTiming();
        data.deleteRow (0);
        state.ResumeTiming();
    }
}

void sortRows (benchmark::State& state)
{
    const ArchiveOnDisk archive ((int) state.range (0));
    LogTableData data (archive.getFile());
    bool forwards = true;

    for (auto _ : state)
    {
        data.sortRows (0, forwards);
        forwards = ! forwards;
    }
}

void saveArchive (benchmark::State& state)
{
    const ArchiveOnDisk archive ((int) state.range (0));
    LogTableData data (archive.getFile());

    for (auto _ : state)
        data.saveArchive();

    state.SetBytesProcessed (state.iterations() * archive.getFile().getSize());
}

/** The whole table as CSV text, as "Copy" and "Export" take it. */
void csvText (benchmark::State& state)
{
    const ArchiveOnDisk archive ((int) state.range (0));
    const LogTableData data (archive.getFile());

    for (auto _ : state)
        benchmark::DoNotOptimize (data.getCsvText());
}

/** Builds the catalogue and reads the whole archive, as every start does. */
void loadArchive (benchmark::State& state)
{
    const ArchiveOnDisk archive ((int) state.range (0));

    for (auto _ : state)
    {
        LogTableData data (archive.getFile());
        benchmark::DoNotOptimize (data.getNumRows());
    }

    state.SetBytesProcessed (state.iterations() * archive.getFile().getSize());
}
} // namespace

BENCHMARK (addResult)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (sortRows)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (saveArchive)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (csvText)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (loadArchive)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
