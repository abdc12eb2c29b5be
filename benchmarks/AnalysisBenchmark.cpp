// The analysis of one capture, and its hot loop, the correlation, written plainly and
// as the engine computes it. Run by hand (figures vary with the machine), in a Release
// build: build-release/benchmarks/AnalysisBenchmark

#include "engine/CaptureAnalysis.h"
#include "engine/Correlation.h"
#include "engine/SimulatedLoopbackDevice.h"
#include "engine/SimulatedLoopbackDeviceType.h"
#include "engine/SweepTester.h"
#include "support/EngineResults.h"
#include "support/PlainCorrelation.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
constexpr int maxChannels = 32;

/** Drops the analysis lines, which would otherwise be the larger part of the work. */
struct SilentLogger final : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

/** An engine that has measured a loop on a simulated device with the given number of
    inputs and reported round trip; the device then stands still. */
struct MeasuredCapture
{
    MeasuredCapture (int numChannels, int reportedRoundTrip)
    {
        juce::Logger::setCurrentLogger (&logger);

        SimulatedLoopbackSettings settings;
        settings.realTimePace = false;
        settings.loopDelaySamples = 300;
        settings.noiseRms = 0.01f;
        settings.inputLatencySamples = reportedRoundTrip / 2;
        settings.outputLatencySamples = reportedRoundTrip - reportedRoundTrip / 2;
        settings.inputChannelNames.clear();
        settings.outputChannelNames.clear();

        for (int channel = 1; channel <= maxChannels; ++channel)
        {
            settings.inputChannelNames.add ("In " + juce::String (channel));
            settings.outputChannelNames.add ("Out " + juce::String (channel));
        }

        manager.addAudioDeviceType (std::make_unique<SimulatedLoopbackDeviceType> (settings));
        manager.setCurrentAudioDeviceType (SimulatedLoopbackDeviceType::defaultTypeName, false);

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = settings.deviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        setup.inputChannels.setRange (0, numChannels, true);
        setup.outputChannels.setRange (0, numChannels, true);
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        manager.setAudioDeviceSetup (setup, true);
        manager.addAudioCallback (&engine);

        EngineResults results (engine);
        measured = results.measure (20000).has_value();

        auto* device = dynamic_cast<SimulatedLoopbackDevice*> (manager.getCurrentAudioDevice());
        device->holdAtSample (device->getSampleClock());

        roundTrip = reportedRoundTrip;
        window = CaptureAnalysis::searchWindowFor (engine.getTestSignal(), roundTrip, engine.getCaptureBuffer().getNumSamples());
    }

    ~MeasuredCapture()
    {
        manager.removeAudioCallback (&engine);
        manager.closeAudioDevice();
        juce::Logger::setCurrentLogger (nullptr);
    }

    /** Correlates every channel of the capture over the analysis window. */
    template <typename Correlate>
    float correlateAllChannels (Correlate correlate, std::vector<float>& lags) const
    {
        const auto& capture = engine.getCaptureBuffer();
        const auto* pattern = engine.getTestSignal().getPattern();
        lags.resize ((size_t) (window.end - window.start));
        float sum = 0.0f;

        for (int channel = 0; channel < capture.getNumChannels(); ++channel)
        {
            correlate (pattern, TestSignal::patternLength, capture.getReadPointer (channel), capture.getNumSamples(), window.start, window.end - window.start, lags.data());
            sum += lags.back();
        }

        return sum;
    }

    SilentLogger logger;
    juce::AudioDeviceManager manager;
    SweepTester engine { manager };
    bool measured = false;
    int roundTrip = 0;
    CaptureAnalysis::SearchWindow window;

    /** The analysis of the capture, as the engine has it made. */
    CaptureAnalysis::Outcome analyse() const
    {
        return CaptureAnalysis::analyse (engine.getCaptureBuffer(), engine.getTestSignal(), window, roundTrip, false);
    }
};

void setUpCase (benchmark::State& state, std::unique_ptr<MeasuredCapture>& capture)
{
    capture = std::make_unique<MeasuredCapture> ((int) state.range (0), (int) state.range (1));

    if (! capture->measured)
        state.SkipWithError ("The simulated device gave no result");

    state.counters["lags"] = (double) (capture->window.end - capture->window.start);
}

void analyseCapture (benchmark::State& state)
{
    std::unique_ptr<MeasuredCapture> capture;
    setUpCase (state, capture);

    for (auto _ : state)
        benchmark::DoNotOptimize (capture->analyse());
}

/** The correlation alone, over every channel, with the plain or the fast loop. */
template <typename Correlate>
void correlate (benchmark::State& state, Correlate correlator)
{
    std::unique_ptr<MeasuredCapture> capture;
    setUpCase (state, capture);
    std::vector<float> lags;

    for (auto _ : state)
        benchmark::DoNotOptimize (capture->correlateAllChannels (correlator, lags));
}

// Channels by reported round trip.
void captureCases (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "channels", "roundTrip" })->ArgsProduct ({ { 1, 8, 32 }, { 256, 2048, 16384 } })->Unit (benchmark::kMillisecond);
}
} // namespace

BENCHMARK_CAPTURE (correlate, plain, correlatePlainly)->Apply (captureCases);
BENCHMARK_CAPTURE (correlate, fast, correlateWithPattern)->Apply (captureCases);
BENCHMARK (analyseCapture)->Apply (captureCases);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
