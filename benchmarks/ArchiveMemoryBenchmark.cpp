#include "BenchmarkArchive.h"
#include "JuceBenchmarkMain.h"

#include <fstream>
#include <string>

#include <malloc.h>
#include <sys/stat.h>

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
        takeInWholeArchive (data);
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

/** What one save adds to the memory of the loaded program: the resident memory of the
    whole process once the log is loaded, and at the peak of a save that follows. */
void saveMemory (benchmark::State& state)
{
    const auto numRows = (double) state.range (0);
    const BenchmarkArchive archive ((int) state.range (0));
    double loadedResident = 0, savePeakResident = 0;

    for (auto _ : state)
    {
        ::malloc_trim (0);
        LogTableData data (archive.getFile());
        takeInWholeArchive (data);
        loadedResident = processStatusBytes ("VmRSS:");

        resetResidentPeak();
        data.saveArchive();
        data.finishSaving();
        savePeakResident = processStatusBytes ("VmHWM:");
    }

    state.counters["loadedResidentMB"] = loadedResident / 1.0e6;
    state.counters["savePeakResidentMB"] = savePeakResident / 1.0e6;
    state.counters["saveAddedToLoaded"] = loadedResident > 0 ? (savePeakResident - loadedResident) / loadedResident : 0.0;
    state.counters["saveAddedBytesPerRow"] = (savePeakResident - loadedResident) / numRows;
}

/** A sparse file of 2 GB of zero bytes in the archive's place: what reading and refusing
    it costs, and what keeping it aside costs on disk. */
void sparseFileInTheArchivesPlace (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamberlo-benchmark-" + juce::Uuid().toString());
    folder.createDirectory();
    const auto archive = folder.getChildFile ("Log table data archive.xml");
    double peakResident = 0, keptBlocksBytes = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        {
            juce::FileOutputStream out (archive);
            out.setPosition (juce::int64 { 2 } << 30);
            out.writeByte (0);
        }
        ::malloc_trim (0);
        const auto residentBefore = processStatusBytes ("VmRSS:");
        resetResidentPeak();
        state.ResumeTiming();

        const LogTableData data (archive);
        takeInWholeArchive (data);

        state.PauseTiming();
        peakResident = processStatusBytes ("VmHWM:") - residentBefore;
        struct stat kept
        {
        };
        ::stat (data.getUnreadableArchiveCopy().getFullPathName().toRawUTF8(), &kept);
        keptBlocksBytes = (double) kept.st_blocks * 512.0;
        folder.deleteRecursively();
        folder.createDirectory();
        state.ResumeTiming();
    }

    folder.deleteRecursively();
    state.counters["peakResidentBytes"] = peakResident;
    state.counters["keptCopyDiskBytes"] = keptBlocksBytes;
}
} // namespace

// One load each: a second would find the memory that the first left to the process.
BENCHMARK (archiveMemory)->Arg (10000)->Arg (100000)->Arg (200000)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (saveMemory)->Arg (10000)->Arg (100000)->Arg (500000)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (sparseFileInTheArchivesPlace)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv) { return runBenchmarksWithJuce (argc, argv); }
