#include "BenchmarkArchive.h"

#include <fstream>
#include <string>

#include <malloc.h>

namespace
{
/** A size that /proc/self/status gives in kilobytes, such as "VmRSS:" or "VmHWM:", in bytes. */
double processStatusBytes (const std::string& field)
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind (field, 0) == 0)
            return std::stod (line.substr (field.size())) * 1024.0;

    return 0.0;
}

/** Makes the peak of resident memory start again from what is resident now. */
void resetResidentPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

double heapInUse()
{
    const auto info = ::mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}

/** What a log costs in memory once its archive is loaded, and at the peak of the load,
    per row: the heap in use (what the rows hold) and the resident memory (what the
    system sees, freed memory that the process keeps included). */
void archiveMemory (benchmark::State& state)
{
    const auto numRows = (double) state.range (0);
    const BenchmarkArchive archive ((int) state.range (0));
    double loadedHeap = 0, loadedResident = 0, peakResident = 0;

    for (auto _ : state)
    {
        ::malloc_trim (0);
        const auto heapBefore = heapInUse();
        const auto residentBefore = processStatusBytes ("VmRSS:");
        resetResidentPeak();

        const LogTableData data (archive.getFile());
        benchmark::DoNotOptimize (data.getNumRows());

        loadedHeap = heapInUse() - heapBefore;
        loadedResident = processStatusBytes ("VmRSS:") - residentBefore;
        peakResident = processStatusBytes ("VmHWM:") - residentBefore;
    }

    state.counters["archiveBytesPerRow"] = (double) archive.getFile().getSize() / numRows;
    state.counters["loadedHeapBytesPerRow"] = loadedHeap / numRows;
    state.counters["loadedResidentBytesPerRow"] = loadedResident / numRows;
    state.counters["peakResidentBytesPerRow"] = peakResident / numRows;
    state.counters["peakToLoaded"] = loadedResident > 0 ? peakResident / loadedResident : 0.0;
}
} // namespace

// One load each: a second would find the memory that the first left to the process.
BENCHMARK (archiveMemory)->Arg (10000)->Arg (100000)->Arg (200000)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
