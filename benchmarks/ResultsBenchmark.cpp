// What the results log costs at 1 000, 10 000, 100 000 and 200 000 rows: taking one more
// result, sorting, saving (and, apart, rendering the archive's text and writing the same
// bytes), loading, the CSV text, and a quit while the archive loads. Every cost but the sort
// grows linearly with the rows.
// Run by hand (figures vary with the machine), in a Release build:
// build-release/benchmarks/ResultsBenchmark

#include "BenchmarkArchive.h"
#include "JuceBenchmarkMain.h"
#include "core/FileReplacement.h"

namespace
{
/** Puts one result in its place and asks for a save (which no message loop hands over
    here); the row is taken out again outside the timing. */
void addResult (benchmark::State& state)
{
    const BenchmarkArchive archive ((int) state.range (0));
    LogTableData data (archive.getFile());
    takeInWholeArchive (data);
    data.sortRows (0, false);
    int number = (int) state.range (0);

    for (auto _ : state)
    {
        data.addResult (makeBenchmarkResult (number++));

        state.PauseTiming();
        data.deleteRow (0);
        state.ResumeTiming();
    }
}

void sortRows (benchmark::State& state)
{
    const BenchmarkArchive archive ((int) state.range (0));
    LogTableData data (archive.getFile());
    takeInWholeArchive (data);
    bool forwards = true;

    for (auto _ : state)
    {
        data.sortRows (0, forwards);
        forwards = ! forwards;
    }
}

/** A whole save: the snapshot, its text, and the file written and synced. */
void saveArchive (benchmark::State& state)
{
    const BenchmarkArchive archive ((int) state.range (0));
    LogTableData data (archive.getFile());
    takeInWholeArchive (data);

    for (auto _ : state)
    {
        data.saveArchive();
        data.finishSaving();
    }

    state.SetBytesProcessed (state.iterations() * archive.getFile().getSize());
}

/** The archive's text alone. */
void archiveText (benchmark::State& state)
{
    const auto snapshot = makeBenchmarkSnapshot ((int) state.range (0));
    ArchiveSaver::Progress progress { 0 };
    size_t bytes = 0;

    for (auto _ : state)
    {
        bytes = 0;
        LogTableData::writeArchiveText (snapshot, progress, [&bytes] (const void*, size_t numBytes)
                                        {
                                            bytes += numBytes;
                                            return true; });
    }

    state.SetBytesProcessed (state.iterations() * (juce::int64) bytes);
}

/** Writing and syncing the same bytes as a save, without making them: what a save costs
    at the least. */
void writeArchiveBytes (benchmark::State& state)
{
    const BenchmarkArchive archive ((int) state.range (0));
    juce::MemoryBlock bytes;
    archive.getFile().loadFileAsData (bytes);

    for (auto _ : state)
        benchmark::DoNotOptimize (FileReplacement::replaceContents (archive.getFile(), bytes.getData(), bytes.getSize()));

    state.SetBytesProcessed (state.iterations() * (juce::int64) bytes.getSize());
}

/** The whole table as CSV text, as "Copy" and "Export" take it. */
void csvText (benchmark::State& state)
{
    const BenchmarkArchive archive ((int) state.range (0));
    LogTableData data (archive.getFile());
    takeInWholeArchive (data);

    for (auto _ : state)
        benchmark::DoNotOptimize (data.getCsvText());
}

/** Builds the catalogue and reads the whole archive, as every start does (on a thread of
    its own). */
void loadArchive (benchmark::State& state)
{
    const BenchmarkArchive archive ((int) state.range (0));

    for (auto _ : state)
    {
        LogTableData data (archive.getFile());
        takeInWholeArchive (data);
        benchmark::DoNotOptimize (data.getNumRows());
    }

    state.SetBytesProcessed (state.iterations() * archive.getFile().getSize());
}

/** From a quit while the archive loads, which nothing changed meanwhile, to the log's end:
    what a quit waits for on the log's behalf. The load has run for a while when the quit
    comes. Before the load could stop, the quit waited for all of it and then for a whole
    save: loadArchive and saveArchive together. */
void quitDuringLoad (benchmark::State& state)
{
    const BenchmarkArchive archive ((int) state.range (0));
    constexpr int loadingBeforeTheQuitMs = 200;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto data = std::make_unique<LogTableData> (archive.getFile());
        juce::Thread::sleep (loadingBeforeTheQuitMs);
        state.ResumeTiming();

        data->finishSaving();
        data = nullptr;
    }
}
} // namespace

BENCHMARK (addResult)->Apply (logSizes)->UseRealTime();
BENCHMARK (sortRows)->Apply (logSizes)->UseRealTime();
BENCHMARK (saveArchive)->Apply (logSizes)->UseRealTime();
BENCHMARK (archiveText)->Apply (logSizes)->UseRealTime();
BENCHMARK (writeArchiveBytes)->Apply (logSizes)->UseRealTime();
BENCHMARK (csvText)->Apply (logSizes)->UseRealTime();
BENCHMARK (loadArchive)->Apply (logSizes)->UseRealTime();
BENCHMARK (quitDuringLoad)->Apply (logSizes)->UseRealTime()->Iterations (3);

int main (int argc, char** argv) { return runBenchmarksWithJuce (argc, argv); }
