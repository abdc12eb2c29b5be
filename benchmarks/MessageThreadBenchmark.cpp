// What the message thread does for the results log at 1 000, 10 000, 100 000 and 200 000
// rows: its share of a new result (the row put in its place, the table told, the line in
// the measurements log, the snapshot handed to the saving thread) and of a click on a
// header (two sorts, three saves asked for, one snapshot). The figures are the message
// thread's own processor time: the saving thread's work is not in them. Run by hand
// (figures vary with the machine), in a Release build, under a display:
// xvfb-run -a build-release/benchmarks/MessageThreadBenchmark

#include "BenchmarkArchive.h"
#include "JuceBenchmarkMain.h"
#include "core/AppInfo.h"
#include "ui/LogTab.h"

#include <cstdlib>

namespace
{
void newResult (benchmark::State& state)
{
    const BenchmarkArchive archive ((int) state.range (0));
    LogTableData data (archive.getFile());
    const auto measurementsLog = ClearableFileLogger::createInDataFolder (AppInfo::measurementsLogFileName);
    LogTab tab (data, *measurementsLog, nullptr);
    takeInWholeArchive (data);
    int number = (int) state.range (0);

    for (auto _ : state)
    {
        tab.addResult (makeBenchmarkResult (number++));
        // Hands the snapshot over and waits, without using the processor, for the save.
        data.finishSaving();

        state.PauseTiming();
        data.deleteRow (0);
        data.finishSaving();
        state.ResumeTiming();
    }
}

void headerClick (benchmark::State& state)
{
    const BenchmarkArchive archive ((int) state.range (0));
    LogTableData data (archive.getFile());
    const auto measurementsLog = ClearableFileLogger::createInDataFolder (AppInfo::measurementsLogFileName);
    LogTab tab (data, *measurementsLog, nullptr);
    takeInWholeArchive (data);
    const auto deviceColumn = data.getColumnIndex (3);
    bool forwards = true;

    for (auto _ : state)
    {
        // What the header's listener and the table do for one click.
        data.sortRows (deviceColumn, forwards);
        data.saveArchive();
        data.saveArchive();
        data.sortRows (deviceColumn, forwards);
        tab.getTable().updateContent();
        data.saveArchive();
        data.finishSaving();
        forwards = ! forwards;
    }
}
} // namespace

// Each round waits for whole saves of the archive: a few rounds tell enough.
BENCHMARK (newResult)->Apply (logSizes)->Iterations (5);
BENCHMARK (headerClick)->Apply (logSizes)->Iterations (5);

int main (int argc, char** argv)
{
    // The measurements log goes to a temporary home, never to the user's own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamberlo-benchmark-home-" + juce::Uuid().toString());
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    const auto status = runBenchmarksWithJuce (argc, argv);
    home.deleteRecursively();
    return status;
}
