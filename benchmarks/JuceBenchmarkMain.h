#pragma once

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

/** Runs the benchmarks named on the command line with JUCE set up, as the results log takes
    its archive's rows in through the message loop; 1 for an argument it does not know. */
inline int runBenchmarksWithJuce (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
